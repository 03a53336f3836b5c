#pragma once
// Baked navmeshes kept on disk, keyed by a hash of the geometry and the bake settings, so the
// second load of a scene skips the bake. A cache file is checked whole (its key, its length and
// a checksum over every byte) and then again by Detour; anything wrong and it is baked anew.
//
// Two places hold them: the content's own folder of navmeshes baked ahead by the navmesh-bake
// tool (read only; the first load of a fresh install needs no bake), and the data directory's
// cache (written after a bake). A file is named after its key, so content whose geometry moved
// on finds no file of its own in the content and bakes, as it would without one.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/nav/nav_mesh.h"

namespace platform {

// Changes whenever the baked format or the way we bake changes, so old files stop matching.
inline constexpr uint32_t kNavMeshCacheVersion = 1;

uint64_t navMeshKey(std::span<const vec3> vertices, std::span<const uint32_t> indices, const NavMeshSettings& s);

// False with `why` when the file is missing, damaged or for another key.
bool readNavMeshCache(const std::string& path, uint64_t key, NavMeshData& out, std::string& why);
// Written to a temporary file first and renamed, so a crash never leaves half a file behind.
bool writeNavMeshCache(const std::string& path, uint64_t key, const NavMeshData& data, std::string& why);

// The file name a navmesh of this key has in either folder.
std::string navMeshFileName(uint64_t key);

struct NavMeshLoad {
  std::shared_ptr<NavMesh> mesh;  // null when the bake failed or found no walkable area
  bool fromCache = false;
  bool fromContent = false;  // baked ahead and shipped with the content
  std::string error;    // why there is no mesh
  std::string cacheFile;
  std::string contentFile;  // where the content's baked-ahead file for this geometry is (or would be)
  double bakeMilliseconds = 0;  // 0 when it came from the cache
};

// The navmesh of this geometry: from `contentDir` (the baked-ahead folder, never written) when a
// sound file for it is there, else from `cacheDir` when a sound file is there, else baked (and
// stored in `cacheDir` when that is not empty). Either folder may be empty for none. Logs what
// it did, each line starting with `who`.
NavMeshLoad loadOrBakeNavMesh(std::span<const vec3> vertices, std::span<const uint32_t> indices,
                              const NavMeshSettings& settings, const std::string& cacheDir,
                              const std::string& who = "navmesh", const std::string& contentDir = {});

}  // namespace platform
