#pragma once
// The peer benchmark world (shared/bench/peer-world.md), built the same for our engine and for
// the bare libraries: the ground box, the 2 000-building city, the district's street points
// and the deterministic generator that places everything.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace peer {

using platform::vec3;

// s = s·1664525 + 1013904223 mod 2³², u = s / 2³². The file does not give the seed; ours is 1.
class Lcg {
 public:
  explicit Lcg(uint32_t seed = 1) : s_(seed) {}
  double u() {
    s_ = s_ * 1664525u + 1013904223u;
    return static_cast<double>(s_) / 4294967296.0;
  }
  float range(float lo, float hi) { return lo + static_cast<float>(u()) * (hi - lo); }

 private:
  uint32_t s_;
};

struct Box {
  vec3 centre;
  vec3 halfExtents;
};

struct World {
  static constexpr int kColumns = 50, kRows = 40;
  static constexpr float kPitch = 20, kFootprint = 12;
  Box ground{{0, -0.5f, 0}, {520, 0.5f, 420}};
  std::vector<Box> buildings;  // (ix, iz) at index iz·50 + ix
  World();
  // Building height of column ix, row iz: 8 + ((7·ix + 13·iz) mod 33).
  static float height(int ix, int iz) { return 8.0f + static_cast<float>((7 * ix + 13 * iz) % 33); }
  // A uniform point of the district (|x|, |z| ≤ 100) at least 0.6 m from every footprint, y = 0.
  vec3 streetPoint(Lcg& rng) const;
  bool clearOfBuildings(float x, float z, float margin) const;
  // The ground and every building as triangles (12 a box), what a navmesh bake starts from.
  void triangles(std::vector<vec3>& vertices, std::vector<uint32_t>& indices) const;
};

// The Recast settings the file gives (cs 0.3, ch 0.2, agent 1.8 × 0.4, climb 0.4, slope 45,
// regions 8 / 20, edges 12 m / 1.3, 6 verts, detail 6 cells / 1 cell height, filters off).
struct PeerBakeSettings {
  float cs = 0.3f, ch = 0.2f, agentHeight = 1.8f, agentRadius = 0.4f, agentMaxClimb = 0.4f, agentMaxSlope = 45;
  int regionMinSize = 8, regionMergeSize = 20;
  float edgeMaxLength = 12, edgeMaxError = 1.3f;
  int vertsPerPoly = 6;
  float detailSampleDistance = 6 * 0.3f, detailSampleMaxError = 1 * 0.2f;
};

// Frame timing as the file has it: 60 warm-up frames, 600 timed; one sample per whole frame.
struct Timing {
  static constexpr int kWarmUp = 60, kTimed = 600;
  static constexpr double kFrame = 1.0 / 60.0, kStep = 0.02;
  // Physics steps of frame k (0-based) at 50 Hz under 60 frames a second: 5 frames in 6 have one.
  static int stepsInFrame(int k) { return ((k + 1) * 5) / 6 - (k * 5) / 6; }
};

struct Figures {
  double median = 0, p95 = 0;  // µs
};
// Runs warm-up plus timed frames of `frame(k)` and returns the file's statistics: the median as
// the mean of the two middle samples, p95 as the 570th of 600 sorted.
Figures timeFrames(const std::function<void(int frame)>& frame);
void printCase(const std::string& name, const Figures& f);

}  // namespace peer
