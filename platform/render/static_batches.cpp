/*
 * Bakes static pieces into world-space meshes keyed by ground cell and layer. Each piece picks its
 * mesh detail, finds or opens its batch, and appends transformed vertices followed by indices
 * offset to them. Triangles that cast no shadow wait in a side list and are joined on at the end,
 * so the casting ones form a prefix.
 */
#include "platform/render/static_batches.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace platform {

vec2 materialUv(const MeshVertex& v, const Material* material, const vec3& scale) {
  if (!material) return v.uv;
  // Both sides must be positive, which also keeps the division valid. A box face scaled to 4 m
  // along u with a 2 m tile gets u from 0 to 2; without a tile size, scale plays no part.
  if (material->tileSize.x > 0 && material->tileSize.y > 0) {
    vec2 metres(glm::dot(v.uSpan, scale), glm::dot(v.vSpan, scale));
    return v.uv * metres / material->tileSize;
  }
  return v.uv * material->tiling;
}

std::vector<StaticBatch> buildStaticBatches(const std::vector<StaticPiece>& pieces, float cellSize) {
  using Key = std::tuple<int, int, int>;
  std::map<Key, std::size_t> index;  // key -> position in `batches`, so the output order is the input's
  std::vector<StaticBatch> batches;
  std::vector<std::vector<uint32_t>> shadeless;  // per batch: the triangles of pieces that cast none
  float cell = std::max(cellSize, 1.0f);
  for (const StaticPiece& piece : pieces) {
    vec3 scale(glm::length(vec3(piece.model[0])), glm::length(vec3(piece.model[1])), glm::length(vec3(piece.model[2])));
    // Round street furniture (posts, lamps, barrels) is never big on screen: its coarse form.
    float extent = std::max({scale.x, scale.y, scale.z});
    const MeshData& mesh = extent <= kCoarseBelow ? primitiveMeshLow(piece.mesh) : primitiveMesh(piece.mesh);
    vec3 centre = vec3(piece.model * vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1));
    // floor keeps cells equal in size across zero: with 50 m cells, x = -10 falls in cell -1,
    // where a plain cast would give 0.
    int cx = static_cast<int>(std::floor(centre.x / cell)), cz = static_cast<int>(std::floor(centre.z / cell));
    Key key{cx, cz, piece.layer};
    // The stored position is used only for a new key, so `batches` and `shadeless` must grow
    // together below.
    auto [it, added] = index.try_emplace(key, batches.size());
    if (added) {
      StaticBatch b;
      b.layer = piece.layer;
      b.cellX = cx;
      b.cellZ = cz;
      b.boundsMin = vec3(INFINITY);
      b.boundsMax = vec3(-INFINITY);
      batches.push_back(std::move(b));
      shadeless.emplace_back();
    }
    // Taken after the push_back above, which can move the elements and invalidate earlier
    // references.
    StaticBatch& b = batches[it->second];
    ++b.pieces;
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(piece.model)));
    // Read before this piece's vertices go in, as its mesh indices count from 0.
    auto first = static_cast<uint32_t>(b.vertices.size());
    auto byte = [](float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    Colour tint = piece.material ? piece.material->colour : Colour{1, 1, 1, 1};
    Colour glow = piece.material ? piece.material->emissive : Colour{0, 0, 0, 1};
    glow = {glow.r * piece.emissiveScale, glow.g * piece.emissiveScale, glow.b * piece.emissiveScale, 1};
    for (const MeshVertex& v : mesh.vertices) {
      vec3 p = vec3(piece.model * vec4(v.position, 1));
      vec3 n = normalMatrix * v.normal;
      float len = glm::length(n);
      b.vertices.push_back({p,
                            len > 0 ? n / len : v.normal,
                            materialUv(v, piece.material, scale),
                            {byte(tint.r), byte(tint.g), byte(tint.b), 255},
                            {byte(glow.r), byte(glow.g), byte(glow.b), 255},
                            piece.textureLayer});
      b.boundsMin = glm::min(b.boundsMin, p);
      b.boundsMax = glm::max(b.boundsMax, p);
    }
    // A mirroring scale turns the winding over; keep every triangle front-facing from outside.
    bool mirrored = glm::determinant(glm::mat3(piece.model)) < 0;
    std::vector<uint32_t>& out = piece.castShadows ? b.indices : shadeless[it->second];
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      uint32_t a = first + mesh.indices[i], c1 = first + mesh.indices[i + 1], c2 = first + mesh.indices[i + 2];
      if (mirrored) std::swap(c1, c2);
      out.insert(out.end(), {a, c1, c2});
    }
  }
  for (std::size_t i = 0; i < batches.size(); ++i) {
    // Recorded before the side list is appended. It counts indices, not triangles: two casting
    // boxes give 72.
    batches[i].castingIndices = batches[i].indices.size();
    batches[i].indices.insert(batches[i].indices.end(), shadeless[i].begin(), shadeless[i].end());
  }
  return batches;
}

}  // namespace platform
