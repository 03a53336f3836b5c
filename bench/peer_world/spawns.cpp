/*
 * Turns a random generator and the city into placement lists for bodies, rays, characters and path
 * agents, and lays cars out on a fixed grid that takes no draws. The lists share the caller's
 * generator state, so the order of draws within a loop, and of calls on one generator, decides
 * every placement.
 */
#include "bench/peer_world/spawns.h"

#include <cmath>

namespace peer {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

platform::quat BodySpawn::rotation() const {
  return glm::angleAxis(euler.z, vec3{0, 0, 1}) * glm::angleAxis(euler.y, vec3{0, 1, 0}) *
         glm::angleAxis(euler.x, vec3{1, 0, 0});
}

std::vector<BodySpawn> bodySpawns(Lcg& rng) {
  std::vector<BodySpawn> out;
  for (int i = 0; i < 500; ++i) {
    BodySpawn b;
    b.position.x = rng.range(-30, 30);
    b.position.y = rng.range(45, 95);
    b.position.z = rng.range(-30, 30);
    b.euler.x = rng.range(0, kTwoPi);
    b.euler.y = rng.range(0, kTwoPi);
    b.euler.z = rng.range(0, kTwoPi);
    b.cube = i % 2 == 0;
    out.push_back(b);
  }
  return out;
}

std::vector<std::vector<Ray>> raySets(Lcg& rng) {
  std::vector<std::vector<Ray>> sets(60);
  for (auto& set : sets) {
    set.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
      // Braces evaluate these draws left to right; a parenthesised constructor call would leave
      // their order unspecified.
      vec3 from{rng.range(-500, 500), rng.range(1, 40), rng.range(-400, 400)};
      float z = rng.range(-1, 1);
      float phi = rng.range(0, kTwoPi);
      float r = std::sqrt(std::max(0.0f, 1 - z * z));
      vec3 dir{r * std::cos(phi), z, r * std::sin(phi)};
      set.push_back({from, from + dir * 100.0f});
    }
  }
  return sets;
}

std::vector<CharacterSpawn> characterSpawns(const World& world, Lcg& rng) {
  std::vector<CharacterSpawn> out;
  for (int i = 0; i < 200; ++i) {
    vec3 p = world.streetPoint(rng);
    p.y = 0.95f;
    out.push_back({p, rng.range(0, kTwoPi)});
  }
  return out;
}

std::vector<CarSpawn> carSpawns() {
  std::vector<CarSpawn> out;
  for (float z : {-80.0f, -40.0f, 0.0f, 40.0f, 80.0f})
    for (float x : {-70.0f, -30.0f, 10.0f, 50.0f}) out.push_back({{x, 1, z}});
  return out;
}

std::vector<PathAgentPlan> pathAgentPlans(const World& world, Lcg& rng, int agents) {
  std::vector<PathAgentPlan> out(static_cast<std::size_t>(agents));
  const int frames = Timing::kWarmUp + Timing::kTimed;
  for (int i = 0; i < agents; ++i) {
    PathAgentPlan& p = out[static_cast<std::size_t>(i)];
    p.start = world.streetPoint(rng);
    // With 200 agents, 0 and 1 get phase 0, agent 2 gets 1 and agent 199 gets 119.
    p.phase = i * 120 / agents;
  }
  // Every start is drawn before the first target. Of 660 frames, phases up to 59 get six targets
  // and later ones five.
  for (auto& p : out)
    for (int f = p.phase; f < frames; f += 120) p.targets.push_back(world.streetPoint(rng));
  return out;
}

}  // namespace peer
