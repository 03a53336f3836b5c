#pragma once
namespace platform::npc {
// Registers NPCBrain, NPCRegistry, NPCSpawner, WeaponEffects, RemoveBody and WeaponPickup.
void registerModule();
}  // namespace platform::npc
