/*
 * A cylinder collider set by radius, height and axis, which together drive its collision shape,
 * its nearest-point answer and its triangles.
 */
#pragma once
#include "platform/physics/collider.h"

namespace platform {

class CylinderCollider final : public Collider {
 public:
  float radius = 0.5f;
  // Full length, not half; a negative value counts as positive.
  float height = 2;
  ShapeAxis direction = ShapeAxis::Y;
  std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const override;
  void appendTriangles(TriangleSoup& soup) const override;
  static void describe(Describe<CylinderCollider>& d);

 protected:
  vec3 closestLocal(const vec3& local, const vec3& scale) const override;
};

}  // namespace platform
