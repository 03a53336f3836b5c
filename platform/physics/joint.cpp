#include "platform/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

void Joint::onEnable() { PhysicsWorld::current().jointChanged(*this); }
void Joint::onDisable() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().jointRemoved(*this);
}
void Joint::onDestroy() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().jointRemoved(*this);
}

void Joint::describe(Describe<Joint>& d) {
  d.field("connectedBody", &Joint::connectedBody)
      .field("anchor", &Joint::anchor)
      .field("axis", &Joint::axis)
      .field("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)
      .field("connectedAnchor", &Joint::connectedAnchor)
      .field("breakForce", &Joint::breakForce)
      .field("enableCollision", &Joint::enableCollision);
}

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
  // Bullet's hinge turns about its frame's Z axis; ours is X.
  btTransform turn(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
  auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA * turn, frameB * turn);
  if (useLimits) hinge->setLimit(btRadians(minAngle), btRadians(maxAngle));
  return hinge;
}
void HingeJoint::describe(Describe<HingeJoint>& d) {
  d.base<Joint>().field("useLimits", &HingeJoint::useLimits).field("minAngle", &HingeJoint::minAngle).field("maxAngle", &HingeJoint::maxAngle);
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                                  const btTransform& frameB) const {
  auto cone = std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
  cone->setLimit(btRadians(swingSpan1), btRadians(swingSpan2), btRadians(twistSpan));
  return cone;
}
void ConeTwistJoint::describe(Describe<ConeTwistJoint>& d) {
  d.base<Joint>()
      .field("swingSpan1", &ConeTwistJoint::swingSpan1)
      .field("swingSpan2", &ConeTwistJoint::swingSpan2)
      .field("twistSpan", &ConeTwistJoint::twistSpan);
}

std::unique_ptr<btTypedConstraint> FixedJoint::makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
  return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}
void FixedJoint::describe(Describe<FixedJoint>& d) { d.base<Joint>(); }

}  // namespace platform
