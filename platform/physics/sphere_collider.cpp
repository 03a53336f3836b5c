/*
 * Gives a sphere collider its Bullet shape, its closest-point test and its triangles, taking the
 * radius as positive whatever its sign.
 */
#include "platform/physics/sphere_collider.h"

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

// The largest scale component sizes the whole sphere, and kMinSize keeps the radius above zero.
std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const vec3& scale) const {
  float s = std::max({scale.x, scale.y, scale.z});
  return std::make_unique<btSphereShape>(std::max(kMinSize, std::abs(radius) * s));
}
// Radius 0.5 at scale (1, 3, 2) gives r 1.5, so (0, 0, 6) becomes (0, 0, 1.5).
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
  // The mesh is built around the origin and unscaled; the transform is left to appendLocal.
  for (vec3& p : v) p += center;
  appendLocal(soup, transform(), v, i);
}
void SphereCollider::describe(Describe<SphereCollider>& d) { d.base<Collider>().field("radius", &SphereCollider::radius); }

}  // namespace platform
