#pragma once
// The fight's people: armed enemies on foot (NPCAttack, CharacterDamage and the last-kill
// finale), civilians, helicopters, health bars, riders and squads, and blasts (explosionForce).
namespace game::npc {
// Registers their components for scene files.
void registerModule();
}  // namespace game::npc
