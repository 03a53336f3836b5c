/*
 * Builds a Bullet triangle mesh from the component's own vertices and indices, or from a built-in
 * mesh when it has no vertices. localMesh makes that choice and drops bad triangles, and the
 * shape, the nearest-point answer and the static geometry all read its result.
 */
#include "platform/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/shape_geometry.h"
#include "platform/physics/static_geometry.h"

namespace platform {

using namespace shape;

namespace {
// The shape keeps the triangles it was made from.
struct MeshStorage {
  std::unique_ptr<btTriangleMesh> triangles;
};
// Bullet's shape keeps a pointer to the triangle mesh and does not own it. Storage is the first
// base, so the mesh exists before the shape's constructor reads it and is freed after the shape's
// destructor has run.
class OwnedMeshShape final : MeshStorage, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : MeshStorage{std::move(m)}, btBvhTriangleMeshShape(MeshStorage::triangles.get(), true) {}
};
}  // namespace

void MeshCollider::localMesh(std::vector<vec3>& v, std::vector<uint32_t>& idx) const {
  if (!vertices.empty()) {
    v = vertices;
    // An incomplete triple at the end is ignored: seven indices give two triangles.
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
      bool ok = true;
      for (std::size_t c = 0; c < 3; ++c)
        ok = ok && triangles[k + c] >= 0 && static_cast<std::size_t>(triangles[k + c]) < v.size();
      // One negative or out-of-range index drops the whole triangle; the others are kept. Later
      // code can then index the vertices without checks.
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
  // Scale is baked into the corners. The false argument tells Bullet not to search for duplicate
  // vertices as each triangle is added.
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
  // The answer is taken on the bounding box of the scaled vertices. With no vertices the bounds
  // are still inverted, so zero is returned instead.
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
