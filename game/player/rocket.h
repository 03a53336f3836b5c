#pragma once
// The flying rocket of the launcher: pushed forwards every frame, it blows up into its explosion
// template on its first collision and is gone after `waitTime` seconds if it meets nothing.
//
// Scene data (beside a Rigidbody and a collider):
//   - type: rocket
//     speed: 100
//     explosion: "template:rocket_blast"
//     waitTime: 5
#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace game {

class rocket final : public platform::Behaviour {
 public:
  float speed = 100;
  platform::Asset<platform::Template> explosion;
  float waitTime = 5;

  void start() override;
  void update() override;
  void onCollisionEnter(platform::Collision& c) override;
  static void describe(platform::Describe<rocket>& d);

 private:
  bool exploded_ = false;
};

}  // namespace game
