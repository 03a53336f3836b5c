#pragma once
// Lets the character shove loose bodies it walks into: a non-kinematic body met while the move is
// not a step down onto it (move direction y at least -0.3) takes the move's horizontal direction
// times `pushPower` as its velocity.
//
// Scene data (beside the CharacterMover):
//   - type: pushbodies
//     pushPower: 2
#include "platform/core/component.h"

namespace game {

class pushbodies final : public platform::Behaviour {
 public:
  float pushPower = 2;

  void onControllerColliderHit(platform::ControllerColliderHit& hit) override;
  static void describe(platform::Describe<pushbodies>& d);
};

}  // namespace game
