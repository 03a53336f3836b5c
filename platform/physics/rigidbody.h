#pragma once
// A moving body. Its shape is every enabled solid collider on its object and on children
// that have no Rigidbody of their own; its frame is its object's (the centre of mass sits at
// the object's origin). A dynamic body writes its object's Transform after each physics step;
// a kinematic one follows its Transform and pushes dynamic bodies out of the way.
#include <limits>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_types.h"

class btRigidBody;

namespace platform {

class PhysicsWorld;
struct PhysicsObject;

class Rigidbody final : public Behaviour {
 public:
  float mass = 1;
  float drag = 0;  // the share of speed lost per second, roughly (v *= 1 - drag × dt each step)
  float angularDrag = 0.05f;
  bool useGravity = true;
  Interpolation interpolation = Interpolation::Interpolate;
  bool canSleep = true;  // false keeps the body awake however still it lies

  bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool on);
  int constraints() const { return constraints_; }
  void setConstraints(int flags);  // RigidbodyConstraints

  vec3 velocity() const;
  void setVelocity(const vec3& v);
  vec3 angularVelocity() const;  // radians per second, world axes
  void setAngularVelocity(const vec3& w);
  // The body's velocity at a world point (linear plus the spin's share).
  vec3 pointVelocity(const vec3& worldPoint) const;
  // The same, as the body moved going into the last physics step (before its contacts).
  vec3 impactVelocity(const vec3& worldPoint) const;
  vec3 position() const;  // as of the last physics step (or the Transform, before the first)
  quat rotation() const;

  void addForce(const vec3& force, ForceMode mode = ForceMode::Force);
  void addRelativeForce(const vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const vec3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(const vec3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const vec3& force, const vec3& worldPoint, ForceMode mode = ForceMode::Force);
  // A blast at `centre`: nothing beyond `radius` from the body's nearest point; inside, `power`
  // falling off linearly to 0 at `radius`, along the line from the centre to that point and
  // applied there. A non-zero `upwardsModifier` moves the centre that far down first, which
  // lifts what it pushes. A radius of 0 means no falloff at any distance.
  void addExplosionForce(float power, const vec3& centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // The point of this body's colliders nearest `point`.
  vec3 closestPointOnBounds(const vec3& point) const;

  bool isSleeping() const;
  void sleep();
  void wakeUp();

  // Places the body at once (and its Transform), keeping its velocity.
  void movePosition(const vec3& p);
  void moveRotation(const quat& r);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<Rigidbody>& d);

  // The Bullet body, for packages that hang Bullet's own machinery on it (the raycast vehicle);
  // null until the world has taken the body in.
  btRigidBody* body() const;

 private:
  friend class PhysicsWorld;
  friend class PhysicsSystem;
  // Described fields: loaded from scene files, and kept current after each step for dumps.
  bool isKinematic_ = false;
  int constraints_ = FreezeNone;
  vec3 velocity_{0};
  vec3 angularVelocity_{0};
  bool sleeping_ = false;

  // What Bullet was last given, so changes made in code reach it at the next step.
  float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1;
  bool appliedGravity_ = true;
  PhysicsObject* object_ = nullptr;
  // The last two step poses, for drawing between steps.
  vec3 prevPosition_{0}, stepPosition_{0};
  // Velocities going into the last step: what contacts report as the speed of impact.
  vec3 impactVelocity_{0}, impactAngularVelocity_{0};
  quat prevRotation_{1, 0, 0, 0}, stepRotation_{1, 0, 0, 0};
  // A kinematic body's pose as the step took it, and the step (its number once done): what the
  // body reads after that step unless a body above it was moved by the step.
  vec3 syncedPosition_{0};
  quat syncedRotation_{1, 0, 0, 0};
  uint64_t syncedStep_ = 0;
  // The step that last wrote this (dynamic) body's Transform.
  uint64_t writtenStep_ = 0;
};

}  // namespace platform
