#pragma once
// A drum that blows up: "Damage" wears its hit points, and at zero it leaves its explosion
// template where it stood (a blast that can set off the drums beside it) and is gone.
//
// Scene data:
//   - type: ExplosiveBarrel
//     hitpoints: 100
//     explosion: "template:barrel_blast"
#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace game {

class ExplosiveBarrel final : public platform::Behaviour {
 public:
  float hitpoints = 100;
  platform::Asset<platform::Template> explosion;
  bool exploded = false;

  void Damage(float amount);
  static void describe(platform::Describe<ExplosiveBarrel>& d);
};

}  // namespace game
