/*
 * Holds what colliders share: material mixing, finding the carrying body, placement queries and
 * joining or leaving the physics world. Queries go through the shape frame, which has the object's
 * rotation and the transformed centre, while absolute scale is handed to makeShape and
 * closestLocal of the derived class. Enabling and refresh() report a change to PhysicsWorld;
 * disabling and destruction report a removal.
 */
#include "platform/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/static_geometry.h"

namespace platform {

// ---------------------------------------------------------------- material

float PhysicMaterial::combine(float a, CombineMode ma, float b, CombineMode mb) {
  // The larger enumerator wins, so swapping the two materials gives the same result. Values 0.4
  // and 0.8 give 0.6 under Average and 0.32 under Multiply.
  switch (std::max(ma, mb)) {
    case CombineMode::Average: return (a + b) * 0.5f;
    case CombineMode::Minimum: return std::min(a, b);
    case CombineMode::Multiply: return a * b;
    case CombineMode::Maximum: return std::max(a, b);
  }
  // Reached only by a mode outside the enumerators, which is averaged.
  return (a + b) * 0.5f;
}

void PhysicMaterial::describe(Describe<PhysicMaterial>& d) {
  d.field("friction", &PhysicMaterial::friction)
      .field("bounciness", &PhysicMaterial::bounciness)
      .field("frictionCombine", &PhysicMaterial::frictionCombine)
      .field("bounceCombine", &PhysicMaterial::bounceCombine);
}

// ---------------------------------------------------------------- base

Rigidbody* Collider::attachedRigidbody() const {
  // In the world the carrying object knows (contacts ask this for every pair every step).
  if (object_ && !dirty_ && object_->kind != PhysicsObject::Kind::Mover) {
    // This shortcut needs dirty_ to be false, because a pending change may leave the carrying
    // object out of date.
    Rigidbody* rb = object_->body.get();
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
  }
  // Starts at the collider's own object and passes over disabled bodies, so an enabled one further
  // up can still be found.
  for (const GameObject* o = &gameObject(); o; o = o->parentObject())
    if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

vec3 Collider::shapePosition() const { return transform().transformPoint(center); }
quat Collider::shapeRotation() const { return transform().rotation(); }

vec3 Collider::closestPoint(const vec3& point) const {
  quat r = shapeRotation();
  // Undoes position and rotation but not scale, so distances stay in world units. For an unrotated
  // box 2 wide at x = 5, the point x = 8 becomes local 3, is clamped to 1 and returns as 6.
  vec3 local = glm::inverse(r) * (point - shapePosition());
  return shapePosition() + r * closestLocal(local, glm::abs(transform().lossyScale()));
}

void Collider::worldBounds(vec3& min, vec3& max) const {
  // Builds a temporary shape on each call, so bounds reflect the current transform and work
  // outside the world as well.
  auto shape = makeShape(glm::abs(transform().lossyScale()));
  if (!shape) {
    // Without a shape the bounds shrink to a single point.
    min = max = shapePosition();
    return;
  }
  btVector3 lo, hi;
  shape->getAabb(bt::pose(shapePosition(), shapeRotation()), lo, hi);
  min = bt::v(lo);
  max = bt::v(hi);
}

void Collider::appendLocal(TriangleSoup& soup, const Transform& t, const std::vector<vec3>& vertices,
                           const std::vector<uint32_t>& indices) {
  mat4 m = t.localToWorldMatrix();
  // Taken before the vertices are added: with 8 already in the soup, triangle 0, 1, 2 is stored as
  // 8, 9, 10.
  uint32_t base = static_cast<uint32_t>(soup.vertices.size());
  for (const vec3& v : vertices) soup.vertices.push_back(vec3(m * vec4(v, 1)));
  for (uint32_t i : indices) soup.indices.push_back(base + i);
}

void Collider::refresh() {
  // A disabled collider needs no report, as onEnable() sends one later.
  if (isActiveAndEnabled() && PhysicsWorld::exists()) PhysicsWorld::current().colliderChanged(*this);
}

void Collider::onEnable() { PhysicsWorld::current().colliderChanged(*this); }
void Collider::onDisable() {
  // The world may already be gone when a collider is disabled, so it is checked first.
  if (PhysicsWorld::exists()) PhysicsWorld::current().colliderRemoved(*this);
}
void Collider::onDestroy() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().colliderRemoved(*this);
}

// Derived colliders include these fields by calling d.base<Collider>() in their own describe().
void Collider::describe(Describe<Collider>& d) {
  d.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("material", &Collider::material);
}

}  // namespace platform
