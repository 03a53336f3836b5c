#pragma once
// The scene's static solid geometry as world-space triangles, for building navigation meshes.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct TriangleSoup {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

// Every enabled, non-trigger collider of the loaded scenes that is not part of a dynamic
// (non-kinematic) Rigidbody and whose object's layer is in `layerMask` (bit n = layer n), as
// world-space triangles: a box as 12, spheres, capsules and cylinders as faceted solids, hulls
// as their faces and meshes as they are.
TriangleSoup collectStaticGeometry(uint32_t layerMask);

}  // namespace platform
