#pragma once
// The built-in meshes every renderer draws from: unit-sized primitives in the game's
// left-handed axes (Y up, Z forward). Sizes follow the usual editor primitives so scene data
// written against them places things where the level designer expects.
//   box       1 x 1 x 1, centred
//   sphere    diameter 1
//   capsule   height 2, radius 0.5, along Y
//   cylinder  height 2, radius 0.5, along Y
//   plane     10 x 10 on XZ, facing up
//   quad      1 x 1 on XY, facing -Z (towards a camera looking along +Z)
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace platform {

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane, Quad };

inline std::span<const EnumName> enumNames(PrimitiveMesh) {
  static const EnumName names[] = {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}, {"Quad", 5}};
  return names;
}
inline constexpr int kPrimitiveMeshCount = 6;

// UVs run 0..1 across each face (v upwards on the sides of a box, so facades stand upright).
// uSpan and vSpan say how many metres that 0..1 covers per unit of each local axis scale, so a
// material can repeat a texture every N metres: metres along u = dot(uSpan, object scale).
struct MeshVertex {
  vec3 position;
  vec3 normal;
  vec2 uv{0};
  vec3 uSpan{0};
  vec3 vSpan{0};
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<unsigned short> indices;  // triangles, wound clockwise seen from outside
  vec3 boundsMin{0}, boundsMax{0};
};

// Built once per kind and kept for the program.
const MeshData& primitiveMesh(PrimitiveMesh kind);
// A coarser version for meshes that cover few pixels (the same shape and size); box, plane
// and quad have no coarser form and return their only one.
const MeshData& primitiveMeshLow(PrimitiveMesh kind);

}  // namespace platform
