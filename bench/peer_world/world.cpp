/*
 * Builds the city grid, finds points clear of it, turns it into triangles, and times and prints
 * frames. The constructor stores buildings row by row, and clearOfBuildings depends on that order
 * to find neighbours by index. streetPoint redraws until that test passes, so its number of draws
 * varies.
 */
#include "bench/peer_world/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace peer {

World::World() {
  buildings.reserve(kColumns * kRows);
  for (int iz = 0; iz < kRows; ++iz)
    for (int ix = 0; ix < kColumns; ++ix) {
      float h = height(ix, iz);
      // The half-cell offsets centre the grid on the origin: columns run from x = -490 to 490.
      buildings.push_back({{(static_cast<float>(ix) - 24.5f) * kPitch, h / 2, (static_cast<float>(iz) - 19.5f) * kPitch},
                           {kFootprint / 2, h / 2, kFootprint / 2}});
    }
}

bool World::clearOfBuildings(float x, float z, float margin) const {
  // Only the footprints of the nearest grid cells can be within a street's width.
  int cx = static_cast<int>(std::lround(x / kPitch + 24.5f));
  // Inverts the constructor's placement: x = 10 gives column 25. Buildings two cells away are at
  // least 24 m off, so the 3 x 3 search holds for margins up to that.
  int cz = static_cast<int>(std::lround(z / kPitch + 19.5f));
  for (int iz = cz - 1; iz <= cz + 1; ++iz)
    for (int ix = cx - 1; ix <= cx + 1; ++ix) {
      if (ix < 0 || iz < 0 || ix >= kColumns || iz >= kRows) continue;
      const Box& b = buildings[static_cast<std::size_t>(iz * kColumns + ix)];
      float dx = std::max(0.0f, std::abs(x - b.centre.x) - b.halfExtents.x);
      float dz = std::max(0.0f, std::abs(z - b.centre.z) - b.halfExtents.z);
      if (dx * dx + dz * dz < margin * margin) return false;
    }
  return true;
}

vec3 World::streetPoint(Lcg& rng) const {
  for (;;) {
    float x = rng.range(-100, 100);
    float z = rng.range(-100, 100);
    if (clearOfBuildings(x, z, 0.6f)) return {x, 0, z};
  }
}

void World::triangles(std::vector<vec3>& vertices, std::vector<uint32_t>& indices) const {
  auto box = [&](const Box& b) {
    vec3 lo = b.centre - b.halfExtents, hi = b.centre + b.halfExtents;
    auto base = static_cast<uint32_t>(vertices.size());
    // Bits 0, 1 and 2 of i pick the high x, y and z, so corner 5 is high x, low y, high z.
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // Triangles wind counter-clockwise seen from outside; reordering indices would flip faces.
    static const uint32_t f[36] = {0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2,
                                   1, 3, 7, 1, 7, 5, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    for (uint32_t i : f) indices.push_back(base + i);
  };
  box(ground);
  for (const Box& b : buildings) box(b);
}

Figures timeFrames(const std::function<void(int frame)>& frame) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> samples;
  samples.reserve(Timing::kTimed);
  auto last = Clock::now();
  for (int k = 0; k < Timing::kWarmUp + Timing::kTimed; ++k) {
    frame(k);
    auto now = Clock::now();
    if (k >= Timing::kWarmUp) samples.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    // Reusing the same reading leaves no gap between samples, so each also includes the loop's own
    // small overhead.
    last = now;
  }
  std::sort(samples.begin(), samples.end());
  Figures f;
  f.median = (samples[Timing::kTimed / 2 - 1] + samples[Timing::kTimed / 2]) / 2;
  // Fixed for 600 samples; with fewer than 570 it would read past the end.
  f.p95 = samples[569];
  return f;
}

void printCase(const std::string& name, const Figures& f) {
  std::printf("case=%s frames=%d us_per_frame_median=%.1f us_per_frame_p95=%.1f\n", name.c_str(), Timing::kTimed,
              f.median, f.p95);
  std::fflush(stdout);
}

}  // namespace peer
