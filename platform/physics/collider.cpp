#include "platform/physics/collider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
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
namespace {

constexpr float kMinSize = 1e-4f;
constexpr int kSegments = 12;  // around spheres, capsules and cylinders
constexpr float kPi = 3.14159265358979f;

// The axis permutation that takes a Y-up shape to one along `axis`.
vec3 alongAxis(const vec3& p, ShapeAxis axis) {
  switch (axis) {
    case ShapeAxis::X: return {p.y, p.x, p.z};
    case ShapeAxis::Z: return {p.x, p.z, p.y};
    case ShapeAxis::Y: break;
  }
  return p;
}
int axisIndex(ShapeAxis a) { return static_cast<int>(a); }

// Radius across the axis and length along it, as the object's scale stretches them.
void scaledRound(float radius, float height, ShapeAxis axis, const vec3& scale, float& r, float& h) {
  int k = axisIndex(axis);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != k) across = std::max(across, scale[i]);
  r = std::max(kMinSize, radius * across);
  h = std::max(kMinSize, height * scale[k]);
}

// A Y-up solid of revolution: rings of (y, radius) joined, closed at both ends.
void lathe(const std::vector<vec2>& profile, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  uint32_t base = static_cast<uint32_t>(v.size());
  for (const vec2& ring : profile)
    for (int s = 0; s < kSegments; ++s) {
      float a = 2 * kPi * static_cast<float>(s) / kSegments;
      v.push_back({ring.y * std::cos(a), ring.x, ring.y * std::sin(a)});
    }
  auto at = [&](std::size_t ring, int s) { return base + static_cast<uint32_t>(ring * kSegments + static_cast<std::size_t>(s % kSegments)); };
  for (std::size_t r = 0; r + 1 < profile.size(); ++r)
    for (int s = 0; s < kSegments; ++s) {
      idx.insert(idx.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s), at(r + 1, s + 1), at(r, s + 1)});
    }
  // Caps: fans round the first and last rings' centres.
  for (std::size_t r : {std::size_t(0), profile.size() - 1}) {
    if (profile[r].y <= 0) continue;
    uint32_t centre = static_cast<uint32_t>(v.size());
    v.push_back({0, profile[r].x, 0});
    for (int s = 0; s < kSegments; ++s) idx.insert(idx.end(), {centre, at(r, s), at(r, s + 1)});
  }
}

void boxMesh(const vec3& half, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  uint32_t b = static_cast<uint32_t>(v.size());
  for (int i = 0; i < 8; ++i) v.push_back({i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z});
  static const uint32_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                        {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (auto& f : faces) idx.insert(idx.end(), {b + f[0], b + f[1], b + f[2]});
}

void sphereProfile(float radius, float yOffset, bool upper, bool lower, std::vector<vec2>& profile) {
  const int rings = 6;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * static_cast<float>(i) / rings;  // 0 at the bottom pole
    float y = -std::cos(t) * radius, r = std::sin(t) * radius;
    if (y < 0 && !lower) continue;
    if (y > 0 && !upper) continue;
    profile.push_back({y + (y < 0 ? -yOffset : y > 0 ? yOffset : 0), r});
  }
}

void capsuleMesh(float radius, float height, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<vec2> profile;
  const int rings = 6;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * static_cast<float>(i) / rings;
    float y = -std::cos(t) * radius, r = std::sin(t) * radius;
    if (i <= rings / 2) profile.push_back({y - half, r});
    if (i >= rings / 2) profile.push_back({y + half, r});
  }
  lathe(profile, v, idx);
}

void primitive(ColliderMesh kind, std::vector<vec3>& v, std::vector<uint32_t>& idx) {
  switch (kind) {
    case ColliderMesh::Box: boxMesh(vec3(0.5f), v, idx); break;
    case ColliderMesh::Sphere: {
      std::vector<vec2> profile;
      sphereProfile(0.5f, 0, true, true, profile);
      lathe(profile, v, idx);
      break;
    }
    case ColliderMesh::Capsule: capsuleMesh(0.5f, 2, v, idx); break;
    case ColliderMesh::Cylinder: lathe({{-1, 0.5f}, {1, 0.5f}}, v, idx); break;
    case ColliderMesh::Plane:
    case ColliderMesh::Quad: {
      uint32_t b = static_cast<uint32_t>(v.size());
      if (kind == ColliderMesh::Plane) v.insert(v.end(), {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
      else v.insert(v.end(), {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}});
      idx.insert(idx.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
      break;
    }
  }
}

vec3 clampBox(const vec3& p, const vec3& half) { return glm::clamp(p, -half, half); }

vec3 closestOnSegment(const vec3& p, float halfLength, int axis, float radius) {
  vec3 onAxis(0);
  onAxis[axis] = std::clamp(p[axis], -halfLength, halfLength);
  vec3 d = p - onAxis;
  float len = glm::length(d);
  if (len <= radius) return p;
  return onAxis + d * (radius / len);
}

}  // namespace

// ---------------------------------------------------------------- material

float PhysicMaterial::combine(float a, CombineMode ma, float b, CombineMode mb) {
  switch (std::max(ma, mb)) {
    case CombineMode::Average: return (a + b) * 0.5f;
    case CombineMode::Minimum: return std::min(a, b);
    case CombineMode::Multiply: return a * b;
    case CombineMode::Maximum: return std::max(a, b);
  }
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
    Rigidbody* rb = object_->body.get();
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
  }
  for (const GameObject* o = &gameObject(); o; o = o->parentObject())
    if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

vec3 Collider::shapePosition() const { return transform().transformPoint(center); }
quat Collider::shapeRotation() const { return transform().rotation(); }

vec3 Collider::closestPoint(const vec3& point) const {
  quat r = shapeRotation();
  vec3 local = glm::inverse(r) * (point - shapePosition());
  return shapePosition() + r * closestLocal(local, glm::abs(transform().lossyScale()));
}

void Collider::worldBounds(vec3& min, vec3& max) const {
  auto shape = makeShape(glm::abs(transform().lossyScale()));
  if (!shape) {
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
  uint32_t base = static_cast<uint32_t>(soup.vertices.size());
  for (const vec3& v : vertices) soup.vertices.push_back(vec3(m * vec4(v, 1)));
  for (uint32_t i : indices) soup.indices.push_back(base + i);
}

void Collider::refresh() {
  if (isActiveAndEnabled() && PhysicsWorld::exists()) PhysicsWorld::current().colliderChanged(*this);
}

void Collider::onEnable() { PhysicsWorld::current().colliderChanged(*this); }
void Collider::onDisable() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().colliderRemoved(*this);
}
void Collider::onDestroy() {
  if (PhysicsWorld::exists()) PhysicsWorld::current().colliderRemoved(*this);
}

void Collider::describe(Describe<Collider>& d) {
  d.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center).field("material", &Collider::material);
}

// ---------------------------------------------------------------- box

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const vec3& scale) const {
  vec3 half = glm::max(glm::abs(size) * scale * 0.5f, vec3(kMinSize));
  return std::make_unique<btBoxShape>(bt::v(half));
}
vec3 BoxCollider::closestLocal(const vec3& local, const vec3& scale) const {
  return clampBox(local, glm::abs(size) * scale * 0.5f);
}
void BoxCollider::appendTriangles(TriangleSoup& soup) const {
  std::vector<vec3> v;
  std::vector<uint32_t> i;
  boxMesh(glm::abs(size) * 0.5f, v, i);
  for (vec3& p : v) p += center;
  appendLocal(soup, transform(), v, i);
}
void BoxCollider::describe(Describe<BoxCollider>& d) { d.base<Collider>().field("size", &BoxCollider::size); }

// ---------------------------------------------------------------- sphere

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const vec3& scale) const {
  float s = std::max({scale.x, scale.y, scale.z});
  return std::make_unique<btSphereShape>(std::max(kMinSize, std::abs(radius) * s));
}
vec3 SphereCollider::closestLocal(const vec3& local, const vec3& scale) const {
  float r = std::abs(radius) * std::max({scale.x, scale.y, scale.z});
  float len = glm::length(local);
  return len <= r ? local : local * (r / len);
}
void SphereCollider::appendTriangles(TriangleSoup& soup) const {
  std::vector<vec2> profile;
  sphereProfile(std::abs(radius), 0, true, true, profile);
  std::vector<vec3> v;
  std::vector<uint32_t> i;
  lathe(profile, v, i);
  for (vec3& p : v) p += center;
  appendLocal(soup, transform(), v, i);
}
void SphereCollider::describe(Describe<SphereCollider>& d) { d.base<Collider>().field("radius", &SphereCollider::radius); }

// ---------------------------------------------------------------- capsule

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const vec3& scale) const {
  float r, h;
  scaledRound(std::abs(radius), std::abs(height), direction, scale, r, h);
  float cylinder = std::max(0.0f, h - 2 * r);
  switch (direction) {
    case ShapeAxis::X: return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case ShapeAxis::Z: return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    case ShapeAxis::Y: break;
  }
  return std::make_unique<btCapsuleShape>(r, cylinder);
}
vec3 CapsuleCollider::closestLocal(const vec3& local, const vec3& scale) const {
  float r, h;
  scaledRound(std::abs(radius), std::abs(height), direction, scale, r, h);
  return closestOnSegment(local, std::max(0.0f, h * 0.5f - r), axisIndex(direction), r);
}
void CapsuleCollider::appendTriangles(TriangleSoup& soup) const {
  std::vector<vec3> v;
  std::vector<uint32_t> i;
  capsuleMesh(std::abs(radius), std::abs(height), v, i);
  for (vec3& p : v) p = alongAxis(p, direction) + center;
  appendLocal(soup, transform(), v, i);
}
void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  d.base<Collider>()
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

// ---------------------------------------------------------------- cylinder

std::unique_ptr<btCollisionShape> CylinderCollider::makeShape(const vec3& scale) const {
  float r, h;
  scaledRound(std::abs(radius), std::abs(height), direction, scale, r, h);
  switch (direction) {
    case ShapeAxis::X: return std::make_unique<btCylinderShapeX>(btVector3(h * 0.5f, r, r));
    case ShapeAxis::Z: return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h * 0.5f));
    case ShapeAxis::Y: break;
  }
  return std::make_unique<btCylinderShape>(btVector3(r, h * 0.5f, r));
}
vec3 CylinderCollider::closestLocal(const vec3& local, const vec3& scale) const {
  float r, h;
  scaledRound(std::abs(radius), std::abs(height), direction, scale, r, h);
  int k = axisIndex(direction);
  vec3 p = local;
  p[k] = std::clamp(p[k], -h * 0.5f, h * 0.5f);
  vec3 across = p;
  across[k] = 0;
  float len = glm::length(across);
  if (len > r) {
    vec3 scaled = across * (r / len);
    scaled[k] = p[k];
    p = scaled;
  }
  return p;
}
void CylinderCollider::appendTriangles(TriangleSoup& soup) const {
  std::vector<vec3> v;
  std::vector<uint32_t> i;
  float h = std::abs(height) * 0.5f, r = std::abs(radius);
  lathe({{-h, r}, {h, r}}, v, i);
  for (vec3& p : v) p = alongAxis(p, direction) + center;
  appendLocal(soup, transform(), v, i);
}
void CylinderCollider::describe(Describe<CylinderCollider>& d) {
  d.base<Collider>()
      .field("radius", &CylinderCollider::radius)
      .field("height", &CylinderCollider::height)
      .field("direction", &CylinderCollider::direction);
}

// ---------------------------------------------------------------- convex hull

std::unique_ptr<btCollisionShape> ConvexHullCollider::makeShape(const vec3& scale) const {
  std::vector<vec3> pts = points;
  if (pts.empty()) {
    std::vector<uint32_t> unused;
    primitive(mesh, pts, unused);
  }
  if (pts.size() < 4) {
    log::warnf("{}: a ConvexHullCollider needs at least 4 points, it has {}", gameObject().path(), pts.size());
    return nullptr;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  for (const vec3& p : pts) hull->addPoint(bt::v(p * scale), false);
  hull->recalcLocalAabb();
  hull->optimizeConvexHull();
  return hull;
}
vec3 ConvexHullCollider::closestLocal(const vec3& local, const vec3& scale) const {
  std::vector<vec3> pts = points;
  if (pts.empty()) {
    std::vector<uint32_t> unused;
    primitive(mesh, pts, unused);
  }
  vec3 lo(1e30f), hi(-1e30f);
  for (const vec3& p : pts) {
    lo = glm::min(lo, p * scale);
    hi = glm::max(hi, p * scale);
  }
  return pts.empty() ? vec3(0) : glm::clamp(local, lo, hi);
}
void ConvexHullCollider::appendTriangles(TriangleSoup& soup) const {
  auto shape = makeShape(vec3(1));
  if (!shape) return;
  btShapeHull hull(static_cast<btConvexShape*>(shape.get()));
  hull.buildHull(0);
  std::vector<vec3> v;
  std::vector<uint32_t> idx;
  for (int k = 0; k < hull.numVertices(); ++k) v.push_back(bt::v(hull.getVertexPointer()[k]) + center);
  for (int k = 0; k < hull.numIndices(); ++k) idx.push_back(hull.getIndexPointer()[k]);
  appendLocal(soup, transform(), v, idx);
}
void ConvexHullCollider::describe(Describe<ConvexHullCollider>& d) {
  d.base<Collider>().field("mesh", &ConvexHullCollider::mesh).field("points", &ConvexHullCollider::points);
}

// ---------------------------------------------------------------- triangle mesh

namespace {
// The shape keeps the triangles it was made from.
struct MeshStorage {
  std::unique_ptr<btTriangleMesh> triangles;
};
class OwnedMeshShape final : MeshStorage, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : MeshStorage{std::move(m)}, btBvhTriangleMeshShape(MeshStorage::triangles.get(), true) {}
};
}  // namespace

void MeshCollider::localMesh(std::vector<vec3>& v, std::vector<uint32_t>& idx) const {
  if (!vertices.empty()) {
    v = vertices;
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
      bool ok = true;
      for (std::size_t c = 0; c < 3; ++c)
        ok = ok && triangles[k + c] >= 0 && static_cast<std::size_t>(triangles[k + c]) < v.size();
      if (!ok) continue;
      for (std::size_t c = 0; c < 3; ++c) idx.push_back(static_cast<uint32_t>(triangles[k + c]));
    }
    return;
  }
  primitive(mesh, v, idx);
}

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const vec3& scale) const {
  std::vector<vec3> v;
  std::vector<uint32_t> idx;
  localMesh(v, idx);
  if (idx.empty()) {
    log::warnf("{}: a MeshCollider without triangles collides with nothing", gameObject().path());
    return nullptr;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  for (std::size_t k = 0; k + 2 < idx.size(); k += 3)
    mesh->addTriangle(bt::v(v[idx[k]] * scale), bt::v(v[idx[k + 1]] * scale), bt::v(v[idx[k + 2]] * scale), false);
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}
vec3 MeshCollider::closestLocal(const vec3& local, const vec3& scale) const {
  std::vector<vec3> v;
  std::vector<uint32_t> idx;
  localMesh(v, idx);
  vec3 lo(1e30f), hi(-1e30f);
  for (const vec3& p : v) {
    lo = glm::min(lo, p * scale);
    hi = glm::max(hi, p * scale);
  }
  return v.empty() ? vec3(0) : glm::clamp(local, lo, hi);
}
void MeshCollider::appendTriangles(TriangleSoup& soup) const {
  std::vector<vec3> v;
  std::vector<uint32_t> idx;
  localMesh(v, idx);
  for (vec3& p : v) p += center;
  appendLocal(soup, transform(), v, idx);
}
void MeshCollider::describe(Describe<MeshCollider>& d) {
  d.base<Collider>()
      .field("mesh", &MeshCollider::mesh)
      .field("vertices", &MeshCollider::vertices)
      .field("triangles", &MeshCollider::triangles);
}

}  // namespace platform
