#pragma once
// The cases through our engine: scene objects, components and the engine's frame loop.
#include "bench/peer_world/spawns.h"
#include "platform/nav/nav_mesh_settings.h"

namespace peer {

// The file's Recast settings as our bake's settings.
platform::NavMeshSettings ourBakeSettings();
// NavMeshSurface::bake of the city (no cache): milliseconds.
double ourNavBake(const World& world);
// 200 behaviours that ask NavMesh::calculatePath on their query frames and walk the path.
Figures ourNavigation(const World& world);
// 200 NavMeshAgents on the crowd, given a new street point on the same schedule.
Figures ourCrowd(const World& world);

}  // namespace peer
