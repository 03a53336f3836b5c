#pragma once
// The monkey: random touches, drags, keys, buttons and stick pushes from a seeded generator of
// its own (the game's random numbers are left alone), fed into the input layer like a device.
// The same seed gives the same storm of input, so anything it breaks can be played again.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace game::autoplay {

class MonkeyInput final : public platform::InputBackend {
 public:
  static MonkeyInput* current();
  static MonkeyInput& start(uint64_t seed);
  static void stop();

  ~MonkeyInput() override;
  void poll() override;
  void reset() override;

  // What it has done so far.
  int taps() const { return taps_; }
  int keys() const { return keys_; }
  int holds() const { return holds_; }

 private:
  explicit MonkeyInput(uint64_t seed);
  uint32_t next();
  float unit() { return static_cast<float>(next() >> 8) / static_cast<float>(1u << 24); }
  int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }

  uint64_t state_;
  // The finger it has down (pointer 8), and for how many more frames.
  bool fingerDown_ = false;
  int fingerFrames_ = 0;
  platform::vec2 finger_{0};
  struct Held {
    std::string name;
    int frames;
  };
  std::vector<Held> buttons_;
  std::vector<std::string> keysDown_;
  int taps_ = 0, keys_ = 0, holds_ = 0;
};

}  // namespace game::autoplay
