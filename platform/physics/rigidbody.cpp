/*
 * Drives one Bullet body for a component that may not have one yet. Until object_ is set, the
 * getters for current velocity, pose and sleep answer from stored fields or the Transform,
 * velocity setters only store, and forces are dropped. Afterwards those getters read Bullet.
 * Changes of kind or constraints, and enabling or disabling, are reported to PhysicsWorld, while
 * velocities, forces, poses and sleep go straight to the Bullet body. Forces, velocities and sleep
 * reach Bullet only for a dynamic body.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <limits>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace platform {

// The cast is unchecked: it relies on object_ being a PhysicsObject of kind Body, whose object is
// a btRigidBody.
btRigidBody* Rigidbody::body() const { return object_ ? static_cast<btRigidBody*>(object_->object.get()) : nullptr; }

// With a PhysicsObject in place the change is only reported here, so isKinematic() can differ from
// how Bullet still treats the body until the world flushes.
void Rigidbody::setKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  if (object_) PhysicsWorld::current().bodyChanged(*this);
}

// Setting the same flags again is still reported, unlike in setKinematic.
void Rigidbody::setConstraints(int flags) {
  constraints_ = flags;
  if (object_) PhysicsWorld::current().bodyChanged(*this);
}

vec3 Rigidbody::velocity() const {
  if (auto* b = body()) return bt::v(b->getLinearVelocity());
  return velocity_;
}

// A non-zero velocity has to wake the body, because Bullet does not move a sleeping one; zero
// leaves a sleeper asleep. For a kinematic body only the field changes.
void Rigidbody::setVelocity(const vec3& v) {
  velocity_ = v;
  if (auto* b = body(); b && !isKinematic_) {
    b->setLinearVelocity(bt::v(v));
    if (glm::dot(v, v) > 0) b->activate(true);
  }
}

vec3 Rigidbody::angularVelocity() const {
  if (auto* b = body()) return bt::v(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const vec3& w) {
  angularVelocity_ = w;
  if (auto* b = body(); b && !isKinematic_) {
    b->setAngularVelocity(bt::v(w));
    if (glm::dot(w, w) > 0) b->activate(true);
  }
}

vec3 Rigidbody::pointVelocity(const vec3& worldPoint) const {
  // Bullet wants the offset from the centre of mass in world axes and returns v + w × offset. At
  // rest but spinning at (0, 2, 0), a point 3 along X moves at (0, 0, -6).
  if (auto* b = body()) return bt::v(b->getVelocityInLocalPoint(bt::v(worldPoint) - b->getCenterOfMassPosition()));
  return velocity_;
}

vec3 Rigidbody::impactVelocity(const vec3& worldPoint) const {
  if (isKinematic_) return pointVelocity(worldPoint);
  return impactVelocity_ + glm::cross(impactAngularVelocity_, worldPoint - position());
}

vec3 Rigidbody::position() const {
  if (auto* b = body()) return bt::v(b->getWorldTransform().getOrigin());
  return transform().position();
}

quat Rigidbody::rotation() const {
  if (auto* b = body()) return bt::q(b->getWorldTransform().getRotation());
  return transform().rotation();
}

void Rigidbody::addForce(const vec3& force, ForceMode mode) {
  btRigidBody* b = body();
  if (!b || isKinematic_) return;
  // A mass changed in code must reach Bullet first, or the impulse would be divided by the old
  // mass.
  if (mass != appliedMass_) PhysicsWorld::current().applyMassAndGravity(*this);
  btVector3 f = bt::v(force);
  // Bullet divides by mass, so multiplying by it makes the last two modes independent of mass: a
  // VelocityChange of 3 on mass 4 is an impulse of 12, which adds 3. The floor keeps a zero or
  // negative mass from cancelling or reversing the push.
  float m = mass > 0 ? mass : 1e-3f;
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * m); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(f * m); break;
  }
  b->activate(true);
}

void Rigidbody::addRelativeForce(const vec3& force, ForceMode mode) { addForce(rotation() * force, mode); }

void Rigidbody::addTorque(const vec3& torque, ForceMode mode) {
  btRigidBody* b = body();
  if (!b || isKinematic_) return;
  if (mass != appliedMass_) PhysicsWorld::current().applyMassAndGravity(*this);
  btVector3 t = bt::v(torque);
  // Acceleration and velocity change scale by the inertia tensor, so they ignore mass and shape.
  btMatrix3x3 inertia = b->getInvInertiaTensorWorld();
  // A singular inverse tensor cannot be inverted, so the torque then goes in unscaled. Otherwise,
  // with inertia 2 about the axis, an acceleration of 3 is applied as torque 6.
  bool hasInertia = inertia.determinant() != 0;
  btVector3 scaled = hasInertia ? inertia.inverse() * t : t;
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    case ForceMode::Acceleration: b->applyTorque(scaled); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->applyTorqueImpulse(scaled); break;
  }
  b->activate(true);
}

void Rigidbody::addRelativeTorque(const vec3& torque, ForceMode mode) { addTorque(rotation() * torque, mode); }

// The off-centre part of the push also spins the body. Acceleration and VelocityChange scale by
// mass alone, so the spin they cause still depends on the inertia.
void Rigidbody::addForceAtPosition(const vec3& force, const vec3& worldPoint, ForceMode mode) {
  btRigidBody* b = body();
  if (!b || isKinematic_) return;
  if (mass != appliedMass_) PhysicsWorld::current().applyMassAndGravity(*this);
  btVector3 f = bt::v(force);
  btVector3 rel = bt::v(worldPoint) - b->getCenterOfMassPosition();
  float m = mass > 0 ? mass : 1e-3f;
  switch (mode) {
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::Acceleration: b->applyForce(f * m, rel); break;
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b->applyImpulse(f * m, rel); break;
  }
  b->activate(true);
}

// Compares squared distances, which order the same as real ones without a square root. On a tie
// the earlier collider wins, and with no live collider the result is the body's position.
vec3 Rigidbody::closestPointOnBounds(const vec3& point) const {
  vec3 best = position();
  float bestDistance = std::numeric_limits<float>::max();
  bool any = false;
  if (object_)
    for (auto& ref : object_->colliders)
      if (Collider* c = ref.get()) {
        vec3 p = c->closestPoint(point);
        float d = glm::dot(p - point, p - point);
        if (d < bestDistance) {
          bestDistance = d;
          best = p;
          any = true;
        }
      }
  return any ? best : position();
}

void Rigidbody::addExplosionForce(float power, const vec3& centre, float radius, float upwardsModifier, ForceMode mode) {
  if (!body() || isKinematic_) return;
  // Nearest point, distance and direction are all taken from this lowered origin, so the modifier
  // also affects the radius test and the falloff.
  vec3 origin = centre - vec3(0, upwardsModifier, 0);
  vec3 at = closestPointOnBounds(origin);
  vec3 away = at - origin;
  float distance = glm::length(away);
  if (radius > 0 && distance > radius) return;
  // With radius 10 and the nearest point 2.5 away this is 0.75, so a power of 100 pushes with 75.
  float falloff = radius > 0 ? 1 - distance / radius : 1;
  // From inside the body the push goes from the centre towards the body's middle.
  vec3 dir = distance > 1e-5f ? away / distance : position() - origin;
  // With the origin at the body's position too there is no direction left, and normalizing a zero
  // vector would give NaN; the push goes straight up.
  if (glm::length(dir) < 1e-5f) dir = vec3(0, 1, 0);
  addForceAtPosition(glm::normalize(dir) * (power * falloff), at, mode);
}

bool Rigidbody::isSleeping() const {
  if (auto* b = body()) return !isKinematic_ && b->getActivationState() == ISLAND_SLEEPING;
  return sleeping_;
}

// The velocities are cleared so that the body does not resume its old motion when something wakes
// it.
void Rigidbody::sleep() {
  sleeping_ = true;
  if (auto* b = body(); b && !isKinematic_) {
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::wakeUp() {
  sleeping_ = false;
  if (auto* b = body(); b && !isKinematic_) b->activate(true);
}

// The Transform is set first and read back, so Bullet gets the position the Transform really
// holds. For a dynamic body both step poses become the new one; otherwise a jump from 0 to 10
// could be drawn at 5 between steps. A kinematic body keeps its interpolation transform, which
// Bullet compares with the new pose to work out its velocity.
void Rigidbody::movePosition(const vec3& p) {
  transform().setPosition(p);
  if (auto* b = body()) {
    btTransform t = b->getWorldTransform();
    t.setOrigin(bt::v(transform().position()));
    b->setWorldTransform(t);
    if (!isKinematic_) {
      b->setInterpolationWorldTransform(t);
      prevPosition_ = stepPosition_ = transform().position();
      b->activate(true);
    }
  }
}

// Works as movePosition does, but starts from Bullet's current transform and replaces only the
// rotation, so the two can be called in either order.
void Rigidbody::moveRotation(const quat& r) {
  transform().setRotation(r);
  if (auto* b = body()) {
    btTransform t = b->getWorldTransform();
    t.setRotation(bt::q(transform().rotation()));
    b->setWorldTransform(t);
    if (!isKinematic_) {
      b->setInterpolationWorldTransform(t);
      prevRotation_ = stepRotation_ = transform().rotation();
      b->activate(true);
    }
  }
}

void Rigidbody::onEnable() { PhysicsWorld::current().bodyChanged(*this); }
void Rigidbody::onDisable() {
  // Calling current() alone would make a new world if the old one had already been shut down.
  if (PhysicsWorld::exists()) PhysicsWorld::current().bodyRemoved(*this);
}
void Rigidbody::onDestroy() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().bodyRemoved(*this);
}

// The entries bind to the fields themselves, so values written through them skip setters such as
// setKinematic and report nothing to the world.
void Rigidbody::describe(Describe<Rigidbody>& d) {
  d.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", &Rigidbody::isKinematic_)
      .field("interpolation", &Rigidbody::interpolation)
      .field("canSleep", &Rigidbody::canSleep)
      .field("constraints", &Rigidbody::constraints_)
      .field("velocity", &Rigidbody::velocity_)
      .field("angularVelocity", &Rigidbody::angularVelocity_)
      .field("sleeping", &Rigidbody::sleeping_)
      .method("wakeUp", &Rigidbody::wakeUp)
      .method("sleep", &Rigidbody::sleep);
}

}  // namespace platform
