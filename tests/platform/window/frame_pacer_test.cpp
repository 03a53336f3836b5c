#include <gtest/gtest.h>

#include "platform/window/frame_pacer.h"

using namespace platform::window;
using namespace std::chrono_literals;

TEST(FramePacer, MeasuresDeltasAndHoldsTheTargetRate) {
  auto t0 = FramePacer::Clock::time_point{} + 10s;
  FramePacer pacer(t0);
  EXPECT_DOUBLE_EQ(pacer.beginFrame(t0 + 16ms), 0.016);
  // Work took 4 ms of a 1/60 s frame: wait out the rest.
  auto wait = pacer.waitTime(60, t0 + 4ms);
  EXPECT_NEAR(std::chrono::duration<double>(wait).count(), 1.0 / 60 - 0.004, 1e-6);
  // The next deadline is one period after the previous one, not after the late wake-up.
  auto wait2 = pacer.waitTime(60, t0 + 20ms);
  EXPECT_NEAR(std::chrono::duration<double>(wait2).count(), 2.0 / 60 - 0.020, 1e-6);
  EXPECT_DOUBLE_EQ(pacer.elapsed(t0 + 1500ms), 1.5);
}

TEST(FramePacer, ALongStallDoesNotMakeFramesRush) {
  auto t0 = FramePacer::Clock::time_point{} + 10s;
  FramePacer pacer(t0);
  EXPECT_EQ(pacer.waitTime(30, t0 + 2s), FramePacer::Clock::duration::zero());
  // After the stall the schedule restarts from now: the next frame waits a whole period.
  auto wait = pacer.waitTime(30, t0 + 2s);
  EXPECT_NEAR(std::chrono::duration<double>(wait).count(), 1.0 / 30, 1e-6);
  EXPECT_GT(pacer.waitTime(0, t0 + 2s), FramePacer::Clock::duration::zero());  // 0 means the default 60
}
