/*
 * Makes a Bullet hinge about the joint's X axis, with optional angle limits converted from
 * degrees.
 */
#include "platform/physics/hinge_joint.h"

#include <btBulletDynamicsCommon.h>

namespace platform {

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
  // Bullet's hinge turns about its frame's Z axis; ours is X.
  btTransform turn(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
  // Multiplying on the right turns each frame about its own origin: a quarter turn about Y carries
  // Z onto X, so Bullet's hinge axis lands on the joint's.
  auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA * turn, frameB * turn);
  if (useLimits) hinge->setLimit(btRadians(minAngle), btRadians(maxAngle));
  return hinge;
}

void HingeJoint::describe(Describe<HingeJoint>& d) {
  d.base<Joint>().field("useLimits", &HingeJoint::useLimits).field("minAngle", &HingeJoint::minAngle).field("maxAngle", &HingeJoint::maxAngle);
}

}  // namespace platform
