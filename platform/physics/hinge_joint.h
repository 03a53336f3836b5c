/*
 * A hinge about the joint's axis, free to turn or held between two angles.
 */
#pragma once
#include "platform/physics/joint.h"

namespace platform {

class HingeJoint final : public Joint {
 public:
  // While false, the two angles below are not passed to the constraint.
  bool useLimits = false;
  float minAngle = -90;  // degrees about the axis
  float maxAngle = 90;
  static void describe(Describe<HingeJoint>& d);

 protected:
  std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const override;
};

}  // namespace platform
