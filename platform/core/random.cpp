/*
 * Produces the random numbers from one shared generator. Every draw advances the same state, so an
 * added or removed draw shifts all later results for a given seed.
 */
#include "platform/core/random.h"

namespace platform {
namespace {

// xoshiro256** seeded by splitmix64: small, fast and the same on every platform.
struct Generator {
  uint64_t s[4];
  uint64_t seedValue = 0;
  void seed(uint64_t v) {
    seedValue = v;
    uint64_t x = v;
    // Mixing the seed into four words keeps the state from being all zero even for seed 0; xoshiro
    // would then return zero forever.
    for (auto& w : s) {
      uint64_t z = (x += 0x9e3779b97f4a7c15ull);
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      w = z ^ (z >> 31);
    }
  }
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t next() {
    uint64_t result = rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
  }
};

Generator& gen() {
  static Generator g = [] {
    Generator x;
    x.seed(0);
    return x;
  }();
  return g;
}

}  // namespace

void Random::seed(uint64_t s) { gen().seed(s); }
uint64_t Random::currentSeed() { return gen().seedValue; }

float Random::value() {
  // 24 random bits over 2^24 - 1 so both 0 and 1 can come out.
  return static_cast<float>(gen().next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
  // An empty range takes no draw, so the sequence does not advance.
  if (max <= min) return min;
  // Widened because max - min can overflow int. For range(-2, 3) the span is 5 and results run
  // from -2 to 2.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(gen().next() % span));
}

}  // namespace platform
