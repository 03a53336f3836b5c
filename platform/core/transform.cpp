/*
 * Keeps a tree of nodes in which only the local position, rotation and scale are stored. World
 * getters combine those values up the parent chain at each call, and world setters go the other
 * way, converting the wanted value through the parent's present placement before storing it.
 * Re-parenting edits the child lists, the engine's roots and the parent pointer together, so each
 * node is listed in the place its parent pointer names.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace platform {

void Transform::describe(Describe<Transform>& d) {
  d.field("localPosition", &Transform::localPosition_)
      .field("localRotation", &Transform::localRotation_)
      .field("localScale", &Transform::localScale_);
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) throw std::out_of_range("child index " + std::to_string(index) + " out of range");
  return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
  // A node without a parent has no sibling list here and reports 0.
  std::size_t i = parent_ ? parent_->children_.indexOf(const_cast<Transform*>(this)) : 0;
  return i == OrderedList<Transform*>::npos ? 0 : static_cast<int>(i);
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(this);
  // The node is already out of the list, so the limit counts only its siblings: with three
  // children, index 9 becomes 2, the last place.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(static_cast<std::size_t>(index), this);
}
// The huge index relies on the clamp in setSiblingIndex to become the end of the list.
void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }
void Transform::setAsFirstSibling() { setSiblingIndex(0); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A node counts as a child of itself; setParent relies on this to refuse a node as its own parent.
bool Transform::isChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Takes one path part at a time and looks only among the direct children of the node reached so
// far. The first child with that name is followed without trying later namesakes. An empty path
// gives null.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make the loops that climb to the root run forever. The check comes before any
  // change, so a refused call leaves the tree as it was.
  if (parent && parent->isChildOf(this)) throw std::invalid_argument("cannot parent an object under its own descendant");
  detail::noteFindableChange();
  Engine& e = Engine::current();
  // Read while the old parent is still linked; afterwards the same calls would answer for the new
  // one.
  vec3 wp = position();
  quat wr = rotation();
  vec3 ws = lossyScale();
  GameObject& self = gameObject();
  if (parent_) parent_->children_.erase(this);
  else e.removeRoot(&self);
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
    e.setSceneRecursive(&self, parent->gameObject().sceneHandle());
  } else {
    e.addRoot(&self, self.sceneHandle());
  }
  if (worldPositionStays) {
    // Both setters convert through parent_, so they must follow its assignment.
    setPosition(wp);
    setRotation(wr);
    // A world scale of 2 under a parent scale of 4 is stored as 0.5. An axis where the parent's
    // scale is zero takes the world scale undivided.
    vec3 ps = parent ? parent->lossyScale() : vec3{1};
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  e.refreshActive(self);
}

mat4 Transform::localMatrix() const {
  // Translation × rotation × scale written out column by column: the same values the three
  // matrix products give (their other terms are products with the identity's zeros), without
  // the products. Every world placement walks this up its parents, bones many levels deep.
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  return mat4(vec4(r[0] * localScale_.x, 0), vec4(r[1] * localScale_.y, 0), vec4(r[2] * localScale_.z, 0),
              vec4(localPosition_, 1));
}

mat4 Transform::localToWorldMatrix() const {
  mat4 m = localMatrix();
  // Each ancestor multiplies from the left, so a point passes through the nearest parent first and
  // the root last.
  for (const Transform* t = parent_; t; t = t->parent_) m = t->localMatrix() * m;
  return m;
}

mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  // A node's own rotation and scale do not move its origin, so only the parent's matrix applies.
  return vec3(parent_->localToWorldMatrix() * vec4(localPosition_, 1));
}

void Transform::setPosition(const vec3& p) {
  localPosition_ = parent_ ? vec3(parent_->worldToLocalMatrix() * vec4(p, 1)) : p;
}

quat Transform::rotation() const {
  quat q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return glm::normalize(q);
}

void Transform::setRotation(const quat& q) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

vec3 Transform::lossyScale() const {
  // Multiplies axis by axis and ignores rotations between the levels, so it is only approximate
  // when a rotated node sits under an unevenly scaled parent.
  vec3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
  return s;
}

void Transform::lookAt(const vec3& worldPoint, const vec3& worldUp) {
  vec3 d = worldPoint - position();
  // A target this close gives no usable direction, so the rotation stays.
  if (glm::length(d) < 1e-6f) return;
  setRotation(math::lookRotation(d, worldUp));
}

void Transform::translate(const vec3& delta, bool relativeToSelf) {
  setPosition(position() + (relativeToSelf ? rotation() * delta : delta));
}

void Transform::rotate(const vec3& e, bool relativeToSelf) {
  quat q = math::euler(e);
  // Multiplying on the right turns about the node's own axes, on the left about the world's.
  if (relativeToSelf) localRotation_ = glm::normalize(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::rotateAround(const vec3& point, const vec3& axis, float degrees) {
  quat q = math::angleAxis(degrees, axis);
  // Swings the arm from the pivot: 180 degrees about y around (1,0,0) takes (3,0,0) to (-1,0,0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

vec3 Transform::transformPoint(const vec3& p) const { return vec3(localToWorldMatrix() * vec4(p, 1)); }
vec3 Transform::inverseTransformPoint(const vec3& p) const { return vec3(worldToLocalMatrix() * vec4(p, 1)); }
vec3 Transform::transformDirection(const vec3& d) const { return rotation() * d; }
vec3 Transform::inverseTransformDirection(const vec3& d) const { return glm::inverse(rotation()) * d; }
// The fourth component 0 drops the translation that transformPoint keeps with 1.
vec3 Transform::transformVector(const vec3& v) const { return vec3(localToWorldMatrix() * vec4(v, 0)); }
vec3 Transform::inverseTransformVector(const vec3& v) const { return vec3(worldToLocalMatrix() * vec4(v, 0)); }

}  // namespace platform
