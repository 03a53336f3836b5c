/*
 * Pins a rider's hands and feet to scene nodes during the animator's IK pass. Start finds the
 * animator, and each pass then sets full weights and copies the nodes' current poses as goals, so
 * the limbs follow a vehicle as it moves.
 */
#include "game/npc/gangstaer_atv_animation.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

using namespace platform;

namespace game {

void IKPoint::describe(Describe<IKPoint>& d) {
  d.field("rightHand", &IKPoint::rightHand)
      .field("leftHand", &IKPoint::leftHand)
      .field("rightFoot", &IKPoint::rightFoot)
      .field("leftFoot", &IKPoint::leftFoot);
}

// This replaces whatever animator the scene assigned with the one on this object; without one
// there, the IK pass does nothing.
void GangstaerAtvAnimation::start() { animator = getComponent<Animator>(); }

void GangstaerAtvAnimation::onAnimatorIK(int) {
  if (!animator) return;
  Animator& a = *animator;
  if (!ikActive) {
    a.setIKPositionWeight(AvatarIKGoal::RightHand, 0);
    a.setIKRotationWeight(AvatarIKGoal::RightHand, 0);
    return;
  }
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
    a.setIKPositionWeight(g, 1);
    a.setIKRotationWeight(g, 1);
  }
  // Takes the position and the rotation from the same node, and skips a node that is unset or gone
  // rather than reading through null.
  auto pin = [&a](AvatarIKGoal g, const Ref<Transform>& node) {
    if (!node) return;
    a.setIKPosition(g, node->position());
    a.setIKRotation(g, node->rotation());
  };
  pin(AvatarIKGoal::LeftHand, IKPoints.leftHand);
  pin(AvatarIKGoal::RightHand, IKPoints.rightHand);
  pin(AvatarIKGoal::RightFoot, IKPoints.rightFoot);
  pin(AvatarIKGoal::LeftFoot, IKPoints.leftFoot);
}

void GangstaerAtvAnimation::describe(Describe<GangstaerAtvAnimation>& d) {
  d.field("ikActive", &GangstaerAtvAnimation::ikActive)
      .field("animator", &GangstaerAtvAnimation::animator)
      .field("IKPoints", &GangstaerAtvAnimation::IKPoints);
}

}  // namespace game
