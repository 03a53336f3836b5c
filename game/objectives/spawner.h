#pragma once
// Spawns its template on the ground plane of the city under its own position; scene-wired
// events call Spawn.
#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace game {

class Spawner : public platform::Behaviour {
 public:
  platform::Asset<platform::Template> spawn;

  void Spawn();

  static void describe(platform::Describe<Spawner>& d);
};

}  // namespace game
