#pragma once
// The fight's people: armed enemies on foot (NPCAttack, CharacterDamage and the last-kill
// finale), civilians, helicopters, health bars, riders and squads.
namespace game::npc {
void registerModule();
}
