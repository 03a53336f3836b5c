/*
 * Supplies the box versions of the collider hooks. Shape and closest point work in the shape frame
 * with scale multiplied in, while triangles are built unscaled in object space.
 */
#include "platform/physics/box_collider.h"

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

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const vec3& scale) const {
  // Bullet takes half extents: size 2 at scale 3 gives 3. The floor keeps a flat box from reaching
  // zero thickness.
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
  // center is unscaled too; appendLocal applies the object's matrix to both.
  for (vec3& p : v) p += center;
  appendLocal(soup, transform(), v, i);
}
void BoxCollider::describe(Describe<BoxCollider>& d) { d.base<Collider>().field("size", &BoxCollider::size); }

}  // namespace platform
