/*
 * Gives a cylinder along a chosen axis as a Bullet shape, a nearest-point answer and a triangle
 * mesh. The first two work on dimensions already scaled by scaledRound; the mesh is made unscaled
 * and handed over with the transform.
 */
#include "platform/physics/cylinder_collider.h"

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

std::unique_ptr<btCollisionShape> CylinderCollider::makeShape(const vec3& scale) const {
  float r, h;
  scaledRound(std::abs(radius), std::abs(height), direction, scale, r, h);
  switch (direction) {
    // Bullet has a class per axis and takes half extents: radius 0.5 and height 2 along X give (1,
    // 0.5, 0.5).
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
  // The axis part is clamped first, then the part across it is pulled in to the radius. With
  // radius 0.5 and height 2 along Y, (3, 4, 0) becomes (0.5, 1, 0); a point inside comes back
  // unchanged.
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

}  // namespace platform
