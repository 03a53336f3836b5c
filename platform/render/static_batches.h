#pragma once
// Merges static pieces (the city) into a few large meshes: one per area of the ground grid and
// layer, whatever their materials. Vertices are in world space with their final
// UVs, tint, emissive colour and texture layer (the renderer keeps every texture in one array),
// so a batch draws in one call whatever number of pieces and materials it holds. Pure geometry:
// the renderer uploads it.
#include <cstdint>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/math.h"
#include "platform/render/primitive_mesh.h"

namespace platform {

struct StaticPiece {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  mat4 model{1};
  const Material* material = nullptr;  // null draws white
  int layer = 0;
  bool castShadows = true;
  // The texture-array layer of the material's look (0: plain white): its texels' colour, with
  // the emissive map in their alpha.
  float textureLayer = 0;
  // 0 when the material's emissive map could not be read: it then shines nowhere rather than
  // all over.
  float emissiveScale = 1;
};

struct BatchVertex {
  vec3 position;
  vec3 normal;
  vec2 uv;
  uint8_t tint[4];
  uint8_t emissive[4];
  float layer;
};

struct StaticBatch {
  int layer = 0;
  int cellX = 0, cellZ = 0;
  int pieces = 0;
  std::vector<BatchVertex> vertices;
  // The triangles of the pieces that cast shadows come first: the shadow map draws only the
  // first `castingIndices`.
  std::vector<uint32_t> indices;
  std::size_t castingIndices = 0;
  vec3 boundsMin{0}, boundsMax{0};
};

// Texture coordinates of a mesh vertex on an object of `scale` (the lengths of its model
// matrix's axes) drawn with `material`: the same rule the renderer's shader applies to pieces
// that are not batched.
vec2 materialUv(const MeshVertex& v, const Material* material, const vec3& scale);

// Round pieces (sphere, capsule, cylinder) whose largest scale is at most this many metres are
// merged in their coarse form: posts, lamps, barrels, tree crowns. Batches are not culled piece
// by piece, so every vertex in a batch in view is shaded whether it shows or not.
inline constexpr float kCoarseBelow = 3.0f;

// The batches for `pieces`, grouped by the square cell of `cellSize` metres their centre lies in
// and their layer.
// Deterministic: the same pieces in the same order give the same batches in the same order.
std::vector<StaticBatch> buildStaticBatches(const std::vector<StaticPiece>& pieces, float cellSize);

}  // namespace platform
