/*
 * Wraps a convex hull around the listed points, or around a built-in mesh's points when the list
 * is empty. The collision shape, the nearest-point answer and the triangles for static geometry
 * all start from that same choice of points.
 */
#include "platform/physics/convex_hull_collider.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>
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

std::unique_ptr<btCollisionShape> ConvexHullCollider::makeShape(const vec3& scale) const {
  std::vector<vec3> pts = points;
  if (pts.empty()) {
    std::vector<uint32_t> unused;
    primitive(mesh, pts, unused);
  }
  if (pts.size() < 4) {
    // Fewer than four points cannot enclose a volume. The null result also makes appendTriangles
    // add nothing.
    log::warnf("{}: a ConvexHullCollider needs at least 4 points, it has {}", gameObject().path(), pts.size());
    return nullptr;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  // Passing false puts off the bounds update, which is then done once after the last point instead
  // of once per point.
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
    // Taking both min and max of the scaled point keeps the bounds ordered under a negative scale:
    // x of -0.5 and 0.5 at scale -2 still gives -1 to 1.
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
  // The hull is built around the local origin, so the collider's offset is added here.
  for (int k = 0; k < hull.numVertices(); ++k) v.push_back(bt::v(hull.getVertexPointer()[k]) + center);
  for (int k = 0; k < hull.numIndices(); ++k) idx.push_back(hull.getIndexPointer()[k]);
  appendLocal(soup, transform(), v, idx);
}
void ConvexHullCollider::describe(Describe<ConvexHullCollider>& d) {
  d.base<Collider>().field("mesh", &ConvexHullCollider::mesh).field("points", &ConvexHullCollider::points);
}

}  // namespace platform
