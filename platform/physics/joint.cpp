/*
 * Reports a joint to the physics world when it is enabled and withdraws it when it is disabled or
 * destroyed; it also describes the fields that the joint kinds share.
 */
#include "platform/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace platform {

void Joint::onEnable() { PhysicsWorld::current().jointChanged(*this); }
void Joint::onDisable() {
  // With no world there is nothing to withdraw from.
  if (PhysicsWorld::exists()) PhysicsWorld::current().jointRemoved(*this);
}
// When a joint is both disabled and destroyed, the world gets jointRemoved twice for it.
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

}  // namespace platform
