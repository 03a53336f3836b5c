/*
 * Supplies the capsule versions of the collider hooks. The shape and the closest point both start
 * from scaledRound, so they agree on radius and height under scale; the triangles start from the
 * unscaled values and get their scale in appendLocal.
 */
#include "platform/physics/capsule_collider.h"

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

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const vec3& scale) const {
  float r, h;
  scaledRound(std::abs(radius), std::abs(height), direction, scale, r, h);
  // height spans the caps, but Bullet wants only the straight part: radius 0.5 and height 2 give
  // 1. A height under two radii gives 0, which is a sphere.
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
  // The segment is passed as a half length, 0.5 for that same capsule.
  return closestOnSegment(local, std::max(0.0f, h * 0.5f - r), axisIndex(direction), r);
}
void CapsuleCollider::appendTriangles(TriangleSoup& soup) const {
  std::vector<vec3> v;
  std::vector<uint32_t> i;
  capsuleMesh(std::abs(radius), std::abs(height), v, i);
  // Turn first, then shift: center is already in the object's axes and must not be turned with the
  // mesh.
  for (vec3& p : v) p = alongAxis(p, direction) + center;
  appendLocal(soup, transform(), v, i);
}
void CapsuleCollider::describe(Describe<CapsuleCollider>& d) {
  d.base<Collider>()
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction);
}

}  // namespace platform
