/*
 * Registers the explosionForce component type with the platform on the first call; repeats do
 * nothing.
 */
#include "game/npc/module.h"

#include "game/npc/explosion_force.h"

namespace game::npc {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::registerType<explosionForce>("explosionForce");
}

}  // namespace game::npc
