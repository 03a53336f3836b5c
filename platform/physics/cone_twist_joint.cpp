/*
 * Turns three spans kept in degrees into a Bullet cone-twist constraint between two bodies, and
 * describes those spans on top of the fields shared by all joints.
 */
#include "platform/physics/cone_twist_joint.h"

#include <btBulletDynamicsCommon.h>

namespace platform {

std::unique_ptr<btTypedConstraint> ConeTwistJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                                  const btTransform& frameB) const {
  auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
  // Bullet takes radians: the default 45, 45 and 20 degrees become about 0.785, 0.785 and 0.349.
  cone->setLimit(btRadians(swingSpan1), btRadians(swingSpan2), btRadians(twistSpan));
  return cone;
}

void ConeTwistJoint::describe(Describe<ConeTwistJoint>& d) {
  d.base<Joint>()
      .field("swingSpan1", &ConeTwistJoint::swingSpan1)
      .field("swingSpan2", &ConeTwistJoint::swingSpan2)
      .field("twistSpan", &ConeTwistJoint::twistSpan);
}

}  // namespace platform
