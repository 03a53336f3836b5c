#pragma once
// The scene's walkable surface: on first use after the scene loads (the first agent or path
// query, at the latest before the first `update`) it gathers the static colliders on its
// layers, and loads their navmesh from the cache in the data directory or bakes it (and caches
// it). One surface per scene; its navmesh becomes the active one that agents and path queries use.
// With `bakedFolder` (a folder under the content) it looks there first for a navmesh baked ahead
// from the same geometry and settings (tools/navmesh_bake writes them), so even the first load
// of a fresh install does not bake.
//
// Scene data:
//   - type: NavMeshSurface
//     layers: [0, 9]            # collider layers baked; empty = every layer
//     useCache: true
//     bakedFolder: navmesh      # under the content folder; empty = none
//     settings: {agentRadius: 0.4, agentHeight: 1.8, agentMaxClimb: 0.4, agentMaxSlope: 45}
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/nav/nav_mesh_cache.h"

namespace platform {

class NavMeshSurface final : public Behaviour {
 public:
  std::vector<int> layers;  // empty = every layer
  NavMeshSettings settings;
  bool useCache = true;
  std::string bakedFolder;  // content-relative; empty = no baked-ahead navmeshes

  // The static geometry this surface bakes, as it finds it now.
  void gather(std::vector<vec3>& vertices, std::vector<uint32_t>& indices) const;
  // Where the baked-ahead navmeshes are (the content folder joined with `bakedFolder`); empty for none.
  std::string bakedDir() const;

  // Bakes (or loads) now and makes the result the active navmesh; false when there is none.
  bool bake();
  const NavMeshLoad& lastLoad() const { return load_; }
  uint32_t layerMask() const;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Where the static geometry comes from; by default (and after setting none) the static
  // colliders of the loaded scenes on the given layers (collectStaticGeometry). Tests and tools
  // hand triangles in directly.
  using GeometrySource = std::function<void(uint32_t layerMask, std::vector<vec3>& vertices, std::vector<uint32_t>& indices)>;
  static void setGeometrySource(GeometrySource source);

  static void describe(Describe<NavMeshSurface>& d);

 private:
  NavMeshLoad load_;
  bool baked_ = false;
};

}  // namespace platform
