#pragma once
// The windowed clock: measures each frame's real delta and says how long to wait so frames
// start at the target rate. A frame that runs late moves the schedule instead of making the
// next frames rush to catch up.
#include <chrono>

namespace platform::window {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(Clock::time_point start = Clock::now()) : start_(start), last_(start), deadline_(start) {}

  // At the start of a frame: the real time since the previous frame started, in seconds.
  double beginFrame(Clock::time_point now = Clock::now());
  // After the frame's work: how long to wait before the next one at `targetFps`.
  Clock::duration waitTime(int targetFps, Clock::time_point now = Clock::now());
  // Real seconds since the pacer started.
  double elapsed(Clock::time_point now = Clock::now()) const;

 private:
  Clock::time_point start_, last_, deadline_;
};

}  // namespace platform::window
