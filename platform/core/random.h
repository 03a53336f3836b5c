#pragma once
// One seeded generator for the whole game so runs repeat exactly for a given seed.
#include <cstdint>

namespace platform {

class Random {
 public:
  static void seed(uint64_t s);
  static uint64_t currentSeed();
  // In [0, 1].
  static float value();
  // Floats: both ends inclusive. Integers: upper bound exclusive (min when max <= min).
  static float range(float min, float max);
  static int range(int min, int max);
};

}  // namespace platform
