/*
 * Turns clock readings into frame deltas and waits; beginFrame() and waitTime() keep separate
 * state.
 */
#include "platform/window/frame_pacer.h"

namespace platform::window {

double FramePacer::beginFrame(Clock::time_point now) {
  double delta = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return delta < 0 ? 0 : delta;
}

FramePacer::Clock::duration FramePacer::waitTime(int targetFps, Clock::time_point now) {
  if (targetFps <= 0) targetFps = 60;
  auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
  // At 50 fps the deadline moves 20 ms per call, so a frame on schedule that worked 5 ms waits 15.
  deadline_ += period;
  // More than a frame behind: start afresh from now rather than bursting frames.
  if (now > deadline_ + period) deadline_ = now;
  if (deadline_ <= now) return Clock::duration::zero();
  return deadline_ - now;
}

double FramePacer::elapsed(Clock::time_point now) const { return std::chrono::duration<double>(now - start_).count(); }

}  // namespace platform::window
