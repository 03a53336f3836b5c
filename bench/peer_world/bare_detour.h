#pragma once
// The navigation cases on Recast's and Detour's own API.
#include "bench/peer_world/spawns.h"

class dtNavMesh;

namespace peer {

// 200 path agents: findNearestPoly, findPath and findStraightPath on their query frames, then
// 1.5 m/s along the corners every frame.
Figures bareNavigation(const World& world, const dtNavMesh& mesh);
// The whole city as one Recast tile, rasterising to the detail mesh and Detour's tile data, as
// the peer bakes it; milliseconds.
double bareNavBake(const World& world);

// Walks a path's corners at a speed; shared by the bare and our path agents so both do the same.
struct PathFollower {
  std::vector<vec3> corners;
  std::size_t next = 0;
  vec3 position{0};
  void advance(float distance);
};

}  // namespace peer
