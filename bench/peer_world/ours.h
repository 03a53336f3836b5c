#pragma once
// The cases through our engine: scene objects, components and the engine's frame loop, with the
// city as 2 001 static BoxColliders in our physics world.
#include "bench/peer_world/spawns.h"
#include "platform/nav/nav_mesh_settings.h"

namespace peer {

// The file's Recast settings as our bake's settings.
platform::NavMeshSettings ourBakeSettings();
// NavMeshSurface::bake of the city's colliders (no cache): milliseconds.
double ourNavBake(const World& world);
// 200 behaviours that ask NavMesh::calculatePath on their query frames and walk the path.
Figures ourNavigation(const World& world);
// 200 NavMeshAgents on the crowd, given a new street point on the same schedule.
Figures ourCrowd(const World& world);
// 500 Rigidbodies with box and sphere colliders.
Figures ourBodies(const World& world);
// 1 000 Physics::raycast calls a frame from a behaviour's update.
Figures ourRaycasts(const World& world);
// The static city alone: the per-frame floor the other cases stand on.
Figures ourCity(const World& world);
// 200 CharacterMovers driven from fixedUpdate.
Figures ourCharacters(const World& world);
// 20 cars: Rigidbody + BoxCollider chassis, the car package's CarController in raw mode.
Figures ourVehicles(const World& world);
// Cases 1 to 5 in one world plus 2 000 behaviours that turn their node every frame.
Figures ourFull(const World& world);

}  // namespace peer
