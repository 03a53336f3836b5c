#pragma once
// A thrown grenade: `waitTime` seconds after it appears it blows up into its explosion template,
// which is marked as the player's. Damage only wears its hit points; it never sets it off early.
//
// Scene data:
//   - type: grenade
//     explosion: "template:grenade_blast"   # carries explosionForce
//     waitTime: 2
//     hitpoints: 50
#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace game {

class grenade final : public platform::Behaviour {
 public:
  platform::Asset<platform::Template> explosion;
  float waitTime = 2;
  float hitpoints = 50;

  void Damage(float amount);
  void start() override;
  static void describe(platform::Describe<grenade>& d);

 private:
  platform::Routine fuse();
  void explode();
};

}  // namespace game
