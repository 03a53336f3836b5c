#pragma once
#include "platform/physics/collider.h"

namespace platform {

// A triangle mesh for static scenery (the city). Under a dynamic body it is refused with a
// log line (Bullet cannot move a concave mesh); under a kinematic one it works.
class MeshCollider final : public Collider {
 public:
  ColliderMesh mesh = ColliderMesh::Plane;
  std::vector<vec3> vertices;  // object space; when not empty, with `triangles`, instead of `mesh`
  std::vector<int> triangles;  // three vertex indices per triangle
  std::unique_ptr<btCollisionShape> makeShape(const vec3& scale) const override;
  void appendTriangles(TriangleSoup& soup) const override;
  static void describe(Describe<MeshCollider>& d);

 protected:
  vec3 closestLocal(const vec3& local, const vec3& scale) const override;

 private:
  void localMesh(std::vector<vec3>& v, std::vector<uint32_t>& i) const;
};

}  // namespace platform
