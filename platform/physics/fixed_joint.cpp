/*
 * Locks two bodies together with a Bullet fixed constraint built from the given frames, and
 * describes only the fields shared by all joints.
 */
#include "platform/physics/fixed_joint.h"

#include <btBulletDynamicsCommon.h>

namespace platform {

std::unique_ptr<btTypedConstraint> FixedJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
  return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}

void FixedJoint::describe(Describe<FixedJoint>& d) { d.base<Joint>(); }

}  // namespace platform
