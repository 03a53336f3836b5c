/*
 * Plugs a sphere, sized by one radius and the scale passed in, into the Collider interface for
 * physics shapes, triangle export and local closest-point queries.
 */
#pragma once
#include "platform/physics/collider.h"

namespace platform {

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;
  std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const override;
  void appendTriangles(TriangleSoup& soup) const override;
  static void describe(Describe<SphereCollider>& d);

 protected:
  vec3 closestLocal(const vec3& local, const vec3& scale) const override;
};

}  // namespace platform
