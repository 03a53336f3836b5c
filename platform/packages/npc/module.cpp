/*
 * Makes the character components known to the engine by type, so that scene data can name them.
 */
#include "platform/packages/npc/module.h"

#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/npc_spawner.h"
#include "platform/packages/npc/remove_body.h"
#include "platform/packages/npc/weapon_effects.h"
#include "platform/packages/npc/dropped_weapon.h"

namespace platform::npc {

void registerModule() {
  // Later calls do nothing, so several packages may each call this without registering a type
  // twice.
  static bool done = false;
  if (done) return;
  done = true;
  registerType<NPCBrain>();
  registerType<NPCRegistry>();
  registerType<NPCSpawner>();
  registerType<ImpactEffect>();
  registerType<WeaponEffects>();
  registerType<RemoveBody>();
  registerType<DroppedWeapon>();
}

}  // namespace platform::npc
