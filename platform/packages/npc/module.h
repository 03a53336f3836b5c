#pragma once
namespace platform::npc {
// Registers NPCBrain, NPCRegistry, NPCSpawner, WeaponEffects, RemoveBody and DroppedWeapon.
void registerModule();
}  // namespace platform::npc
