#pragma once
// What each case places in the world, drawn from the generator in one fixed order at set-up, so
// our engine's run and the bare run of a case get the same things in the same places.
#include <vector>

#include "bench/peer_world/world.h"

namespace peer {

struct BodySpawn {
  vec3 position;
  vec3 euler;  // radians, each in [0, 2π)
  bool cube;   // even indices are cubes, odd ones spheres
  // The Euler angles as one rotation (about x, then y, then z), the same for both runs.
  platform::quat rotation() const;
};
// 500 bodies: x, z in [−30, 30], y in [45, 95], drawn x, y, z, then the three angles.
std::vector<BodySpawn> bodySpawns(Lcg& rng);

struct Ray {
  vec3 from, to;
};
// 60 sets of 1 000 rays, 100 m long from x ∈ [−500, 500], y ∈ [1, 40], z ∈ [−400, 400] with a
// direction uniform on the sphere. Frame k casts set k mod 60.
std::vector<std::vector<Ray>> raySets(Lcg& rng);

struct CharacterSpawn {
  vec3 position;  // capsule centre, y = 0.95
  float heading;  // radians about y; 0 = +x
};
// 200 characters on street points with uniform headings.
std::vector<CharacterSpawn> characterSpawns(const World& world, Lcg& rng);

struct CarSpawn {
  vec3 position;  // heading +x
};
// 4 cars on each street z = −80, −40, 0, 40, 80 at x = −70, −30, 10, 50, y = 1.
std::vector<CarSpawn> carSpawns();

// The navigation case's agents: a start and the street points they ask for, one every 120 frames
// on the frames where frame mod 120 = floor(i·120/200).
struct PathAgentPlan {
  vec3 start;
  std::vector<vec3> targets;  // enough for every query of the run
  int phase = 0;              // frame mod 120 of its queries
};
std::vector<PathAgentPlan> pathAgentPlans(const World& world, Lcg& rng, int agents = 200);

}  // namespace peer
