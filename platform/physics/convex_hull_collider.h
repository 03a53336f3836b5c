#pragma once
#include "platform/physics/collider.h"

namespace platform {

// A convex shape wrapped around listed points (object space), or a built-in mesh's points.
class ConvexHullCollider final : public Collider {
 public:
  ColliderMesh mesh = ColliderMesh::Box;
  std::vector<vec3> points;  // when not empty, these instead of `mesh`
  std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const override;
  void appendTriangles(TriangleSoup& soup) const override;
  static void describe(Describe<ConvexHullCollider>& d);

 protected:
  vec3 closestLocal(const vec3& local, const vec3& scale) const override;
};

}  // namespace platform
