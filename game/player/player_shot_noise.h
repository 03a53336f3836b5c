#pragma once
// Makes the player's shots heard: each frame the on-foot weapon set fired, the scene's
// non-player registry is told of a shot at the player's position, so gunmen within earshot hunt
// the player and bystanders run from the gunfire.
//
// Scene data (on the on-foot player's object):
//   - {type: PlayerShotNoise}
#include "platform/core/component.h"

namespace game {

class PlayerShotNoise final : public platform::Behaviour {
 public:
  void lateUpdate() override;
  static void describe(platform::Describe<PlayerShotNoise>&) {}

 private:
  int heard_ = -1;
};

}  // namespace game
