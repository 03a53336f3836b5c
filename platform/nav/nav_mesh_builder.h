#pragma once
// Bakes world-space triangles into Detour tile data with Recast. The world is cut into square
// tiles that bake independently (several at once), so the result does not depend on how many
// threads baked it: tile (x, y) always comes out byte for byte the same.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_mesh_settings.h"

namespace platform {

struct NavMeshTileData {
  int x = 0, y = 0;
  std::vector<uint8_t> data;  // one Detour tile (dtCreateNavMeshData's output)
};

// Everything a Detour navmesh is made of; what the cache stores.
struct NavMeshData {
  float origin[3] = {0, 0, 0};
  float tileWidth = 0;  // metres, x and z
  int maxTiles = 0;
  int maxPolysPerTile = 0;
  std::vector<NavMeshTileData> tiles;  // tiles with no walkable area are left out
  int polyCount() const;
};

struct NavMeshBakeResult {
  NavMeshData mesh;
  std::string error;  // empty when the bake worked (an empty mesh is not an error here)
  double milliseconds = 0;
};

// Checks the settings; the first problem as a sentence, empty when they are usable.
std::string checkNavMeshSettings(const NavMeshSettings& s);

NavMeshBakeResult bakeNavMesh(std::span<const vec3> vertices, std::span<const uint32_t> indices,
                              const NavMeshSettings& settings);

}  // namespace platform
