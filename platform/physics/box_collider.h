/*
 * A box collider whose size holds full edge lengths before object scale, turned into shape,
 * triangles and nearest point by overrides.
 */
#pragma once
#include "platform/physics/collider.h"

namespace platform {

class BoxCollider final : public Collider {
 public:
  vec3 size{1};
  std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const override;
  void appendTriangles(TriangleSoup& soup) const override;
  static void describe(Describe<BoxCollider>& d);

 protected:
  vec3 closestLocal(const vec3& local, const vec3& scale) const override;
};

}  // namespace platform
