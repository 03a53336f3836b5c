#pragma once
#include "platform/physics/joint.h"

namespace platform {

// A ball joint with a cone for the swing and a range for the twist about the axis.
class ConeTwistJoint final : public Joint {
 public:
  float swingSpan1 = 45;  // degrees
  float swingSpan2 = 45;
  float twistSpan = 20;
  static void describe(Describe<ConeTwistJoint>& d);

 protected:
  std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const override;
};

}  // namespace platform
