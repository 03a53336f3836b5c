#pragma once
// The physics cases on Bullet's own API, set up as the file says the peer engine sets it up:
// a discrete dynamics world with a dynamic-AABB-tree broadphase and the sequential-impulse
// solver, gravity 9.8, friction 1, bounce 0, damping 0.1 / 0.1, one 0.02 s step per physics step.
#include "bench/peer_world/world.h"

namespace peer {

Figures bareCity(const World& world);
Figures bareBodies(const World& world);
// Also prints the share of rays that hit to stderr (the file expects about 69 %).
Figures bareRaycasts(const World& world);
// A sweep-plus-depenetration kinematic controller per capsule; wall turns go to stderr.
Figures bareCharacters(const World& world);
Figures bareVehicles(const World& world);

}  // namespace peer
