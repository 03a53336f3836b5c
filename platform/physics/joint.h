#pragma once
// Joints between this object's Rigidbody and a connected one (or a fixed point in the world),
// for ragdolls and wrecks. A joint whose constraint force passes `breakForce` breaks: the
// object's behaviours get onJointBreak and the joint component is destroyed.
#include <limits>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace platform {

class PhysicsWorld;
class Rigidbody;

class Joint : public Behaviour {
 public:
  Ref<Rigidbody> connectedBody;  // none: held to the world where the anchor is when it starts
  vec3 anchor{0};  // in this object's local space
  vec3 axis{1, 0, 0};  // this object's local axis (the hinge, or the twist axis)
  // When true, the connected anchor is wherever `anchor` is when the joint is made.
  bool autoConfigureConnectedAnchor = true;
  vec3 connectedAnchor{0};  // in the connected body's local space (world space without one)
  float breakForce = std::numeric_limits<float>::infinity();
  bool enableCollision = false;  // whether the two bodies still collide with each other

  bool isBroken() const { return broken_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<Joint>& d);

 protected:
  // frameA/frameB: the joint's frame in each body's space, X along the axis.
  virtual std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                            const btTransform& frameB) const = 0;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<btTypedConstraint> constraint_;
  bool broken_ = false;
};

}  // namespace platform
