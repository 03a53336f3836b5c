#pragma once
// A gangster riding an ATV or a bike: in the animator's IK pass its hands hold the handlebars and
// its feet rest on the foot rests, the four goal nodes given in `IKPoints` (a limb without one is
// left to the animation).
//
// Scene data:
//   - type: GangstaerAtvAnimation
//     ikActive: true
//     IKPoints: {rightHand: "@atv/barR", leftHand: "@atv/barL", rightFoot: "@atv/restR", leftFoot: "@atv/restL"}
#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

struct IKPoint {
  platform::Ref<platform::Transform> rightHand, leftHand, rightFoot, leftFoot;
  static void describe(platform::Describe<IKPoint>& d);
};

class GangstaerAtvAnimation final : public platform::Behaviour, public platform::AnimatorIKReceiver {
 public:
  bool ikActive = false;
  platform::Ref<platform::Animator> animator;
  IKPoint IKPoints;

  void start() override;
  void onAnimatorIK(int layerIndex) override;
  static void describe(platform::Describe<GangstaerAtvAnimation>& d);
};

}  // namespace game
