/*
 * Places an instance of the template at the spawner's own x and z but at the fixed height -58.28,
 * whatever the spawner's own height.
 */
#include "game/objectives/spawner.h"

#include "platform/core/game_object.h"

namespace game {

void Spawner::Spawn() {
  if (!spawn) return;
  platform::GameObject* made = platform::instantiate(*spawn);
  platform::vec3 here = transform().position();
  made->transform().setPosition({here.x, -58.28f, here.z});
}

void Spawner::describe(platform::Describe<Spawner>& d) {
  d.field("spawn", &Spawner::spawn).method("Spawn", &Spawner::Spawn);
}

}  // namespace game
