/*
 * Checks game time, real time, physics steps, scheduled calls and the wall clock by running a
 * known number of frames and comparing counts. A frame advances real time by 1/60 s, so 60 frames
 * make one second and the expected numbers follow from the time scale. Routines and scheduled
 * calls run on one lazily made Probe, and the wall-clock cases return to the system clock at the
 * end because that setting is global.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "tests/support/engine_test.h"

using namespace platform;
using precinct_test::journal;
using precinct_test::Probe;

namespace {

class Timing : public precinct_test::EngineTest {
 protected:
  // Created on first use, after the fixture's SetUp has run, and then shared within the case. It
  // is a Probe behind a Behaviour pointer, which is why the casts back to Probe in the cases hold.
  Behaviour* host() {
    if (!host_) host_ = GameObject::create("host")->addComponent<Probe>();
    return host_;
  }
  // Frames until a routine that waits `wait` finishes (-1 if it never does within `limit`).
  int framesUntilDone(detail::WaitAwaiter wait, int limit) {
    bool done = false;
    // Everything the routine needs comes in as parameters, which are kept in the coroutine's own
    // frame. Captures would live in the lambda object, a temporary that is gone once this
    // statement ends, while the routine is still waiting.
    host()->startRoutine([](detail::WaitAwaiter w, bool* flag) -> Routine {
      co_await w;
      *flag = true;
    }(std::move(wait), &done));
    int got = -1;
    for (int i = 1; i <= limit && got < 0; ++i) {
      frames(1);
      // The flag is read only after a frame, so the smallest answer is 1, even for a wait of zero.
      if (done) got = i;
    }
    host()->stopAllRoutines();  // a wait that never ended must not outlive `done`
    return got;
  }
  Probe* host_ = nullptr;
};

TEST_F(Timing, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
  struct Case {
    float scale;
    double wait;
    bool realTime;
    int expectedFrames;  // -1: never ends
  };
  // For game time, frames = wait / scale * 60: a wait of 0.1 at scale 0.05 lasts 2 s, or 120
  // frames. At scale 0 game time stands still and the wait never ends, while a real-time wait of
  // 0.5 still takes 30 frames.
  const Case cases[] = {
      {1.0f, 1.0, false, 60},   {3.0f, 1.0, false, 20},    {0.05f, 0.1, false, 120}, {0.0001f, 0.0001, false, 60},
      {0.0f, 0.5, false, -1},   {0.0f, 0.5, true, 30},     {3.0f, 1.0, true, 60},    {1.0f, 0.0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " wait " << c.wait << (c.realTime ? " real" : " game"));
    Time::setTimeScale(c.scale);
    int got = framesUntilDone(c.realTime ? realSeconds(c.wait) : seconds(c.wait), 2000);
    EXPECT_EQ(got, c.expectedFrames);
  }
}

TEST_F(Timing, UntilOwnsItsConditionForTheWholeWait) {
  // A condition holding shared state must see it alive on every check and release it once.
  auto flag = std::make_shared<bool>(false);
  std::weak_ptr<bool> watch = flag;
  bool done = false;
  // The shared pointer is passed by address so that the routine's parameters hold no copy. Apart
  // from the test's own, the only owner is the condition, so the weak pointer measures exactly its
  // lifetime.
  host()->startRoutine([](std::shared_ptr<bool>* shared, bool* out) -> Routine {
    std::function<bool()> condition = [s = *shared] { return *s; };
    co_await until(std::move(condition));
    *out = true;
  }(&flag, &done));
  frames(3);
  EXPECT_FALSE(done);
  *flag = true;
  frames(1);
  EXPECT_TRUE(done);
  // Drops the test's own reference; the frame after it lets the engine let go of the finished
  // routine.
  flag.reset();
  frames(1);
  EXPECT_TRUE(watch.expired()) << "the finished routine let go of the condition";
}

TEST_F(Timing, NextFrameEndOfFrameAndUntil) {
  EXPECT_EQ(framesUntilDone(nextFrame(), 10), 1);
  int counter = 0;
  auto* p = host();
  std::vector<std::string> order;
  p->startRoutine([](std::vector<std::string>* o) -> Routine {
    co_await endOfFrame();
    o->push_back("end of frame");
  }(&order));
  EXPECT_TRUE(order.empty()) << "end of frame has not come yet";
  frames(1);
  EXPECT_EQ(order.size(), 1u);
  // The condition counts its own calls and holds on the fifth, so 5 frames means one check a
  // frame. An extra check at the start would give 4.
  EXPECT_EQ(framesUntilDone(until([&counter] { return ++counter >= 5; }), 20), 5);
}

TEST_F(Timing, PhysicsStepsPerFrameFollowTheFixedStepAndTheScaledClock) {
  struct Case {
    float fixed;
    float scale;
    int framesRun;
    int expectedSteps;
  };
  // Steps = scale / fixed step over one second of frames: 1 / 0.02 = 50, and 0.5 / 0.02 = 25.
  const Case cases[] = {{0.02f, 1, 60, 50}, {1.0f / 60.0f, 1, 60, 60}, {0.01f, 1, 60, 100}, {0.02f, 0.5f, 60, 25}, {0.02f, 0, 60, 0}};
  Probe* p = static_cast<Probe*>(host());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " scale " << c.scale);
    Time::setFixedDeltaTime(c.fixed);
    Time::setTimeScale(c.scale);
    // Drops time carried over from the previous row, which could otherwise add a step to this one.
    engine->clock().accumulator = 0;
    frames(1);  // lets start() run before counting
    int before = p->fixedUpdates;
    int steps = 0;
    for (int i = 0; i < c.framesRun; ++i) {
      frames(1);
      steps += engine->physicsStepsLastFrame();
    }
    EXPECT_EQ(steps, c.expectedSteps);
    // Counted a second time at the component, so an engine that reports steps without calling
    // fixedUpdate fails.
    EXPECT_EQ(p->fixedUpdates - before, c.expectedSteps);
  }
}

TEST_F(Timing, RepeatingScheduledCallAtHalfTimeScale) {
  registerType<Probe>();
  Probe* p = static_cast<Probe*>(host());
  p->label = "r";
  Time::setTimeScale(0.5f);
  journal().clear();
  // One game second at half scale is 120 frames, so ticks fall on frames 120, 240 and 360. That is
  // why 119 frames show none and the 360 run in total show three.
  p->invokeRepeating("Tick", 1.0f, 1.0f);
  EXPECT_TRUE(p->isInvoking("Tick"));
  frames(119);
  EXPECT_TRUE(journal().empty() || std::none_of(journal().begin(), journal().end(), [](auto& s) { return s.find("Tick") != std::string::npos; }));
  frames(1);
  frames(240);
  int ticks = static_cast<int>(std::count_if(journal().begin(), journal().end(), [](auto& s) { return s.find("Tick") != std::string::npos; }));
  EXPECT_EQ(ticks, 3) << "every 2 s of real time over 6 s";
  p->cancelInvoke("Tick");
  EXPECT_FALSE(p->isInvoking());
  frames(240);
  EXPECT_EQ(std::count_if(journal().begin(), journal().end(), [](auto& s) { return s.find("Tick") != std::string::npos; }), 3);
}

TEST_F(Timing, ScheduledCallOfAnUnknownMethodIsALoggedError) {
  host()->invoke("NoSuchMethod", 0.5f);
  EXPECT_FALSE(host()->isInvoking());
  EXPECT_TRUE(logs.contains("NoSuchMethod"));
}

TEST_F(Timing, ClocksAndSinceLevelLoad) {
  frames(60);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-6);
  EXPECT_EQ(Time::frameCount(), 60u);
  Time::setTimeScale(2);
  frames(30);
  // 60 frames at scale 1 and 30 at scale 2 each add one game second, while unscaled time gains 1 +
  // 0.5.
  EXPECT_NEAR(Time::time(), 2.0, 1e-5);
  EXPECT_NEAR(Time::unscaledTime(), 1.5, 1e-5);
  EXPECT_NEAR(Time::deltaTime(), 2.0 / 60, 1e-6);
  engine->frame(5.0);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0 / 3.0, 1e-6) << "a long frame counts as a third of a second";
}

TEST_F(Timing, WallClockMovesWithRealTimeFromWhereItWasSet) {
  auto start = *WallClock::parse("2026-12-22T10:00:00Z");
  WallClock::set(start);
  frames(120);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(WallClock::now() - start).count(), 2);
  WallClock::advance(std::chrono::hours(30));
  // 10:00:00 plus the 2 s that passed plus 30 hours lands on the next day at 16:00:02.
  EXPECT_EQ(WallClock::formatUtc(WallClock::now()), "2026-12-23T16:00:02Z");
  EXPECT_EQ(WallClock::parse("2026-12-22T12:00:00+02:00"), start);
  EXPECT_FALSE(WallClock::parse("22/12/2026"));
  WallClock::useSystemClock();
}

TEST_F(Timing, WallClockReadsOnlyRealMomentsItCanHold) {
  enum Outcome { Moment, NotAMoment, OutOfRange };
  struct Case {
    const char* text;
    Outcome outcome;
    const char* utcOrMessage;
  };
  // Offsets are applied before the range is checked: 05:30 at -0430 is 10:00 UTC, and midnight of
  // the first day at +00:01 falls a minute before the range and is refused.
  const Case cases[] = {
      {"2026-12-22T10:00:00Z", Moment, "2026-12-22T10:00:00Z"},
      {"2026-12-22T12:00:00+02:00", Moment, "2026-12-22T10:00:00Z"},
      {"2026-12-22T05:30-0430", Moment, "2026-12-22T10:00:00Z"},
      {"2028-02-29T00:00:00Z", Moment, "2028-02-29T00:00:00Z"},
      {"1970-01-01T00:00:00Z", Moment, "1970-01-01T00:00:00Z"},
      {"2261-12-31T23:59:59Z", Moment, "2261-12-31T23:59:59Z"},
      {"9999-12-31T23:59:59Z", OutOfRange, "'9999-12-31T23:59:59Z' is outside what the wall clock holds (1970-01-01T00:00:00Z to 2261-12-31T23:59:59Z)"},
      {"0001-01-01T00:00:00Z", OutOfRange, "is outside what the wall clock holds"},
      {"2262-01-01T00:00:00Z", OutOfRange, "is outside what the wall clock holds"},
      {"1970-01-01T00:00:00+00:01", OutOfRange, "is outside what the wall clock holds"},
      {"2026-02-30T10:00:00Z", NotAMoment, "2026-02-30 is not a date"},
      {"2027-02-29T10:00:00Z", NotAMoment, "2027-02-29 is not a date"},
      {"2026-13-01T10:00:00Z", NotAMoment, "2026-13-01 is not a date"},
      {"2026-12-22T24:00:00Z", NotAMoment, "no such time of day"},
      {"2026-12-22T10:00:00+99:99", NotAMoment, "+99:99 is not a zone offset"},
      {"2026-12-22T10:00:00+02:00junk", NotAMoment, "is not an ISO-8601 moment"},
      {"2026-12-22T10:00:00Zjunk", NotAMoment, "is not an ISO-8601 moment"},
      {"22/12/2026", NotAMoment, "is not an ISO-8601 moment"},
      {"+2026-12-22", NotAMoment, "is not an ISO-8601 moment"},
      {"2026-12-22T1:00Z", NotAMoment, "is not an ISO-8601 moment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string got;
    try {
      got = WallClock::formatUtc(WallClock::parseChecked(c.text));
      EXPECT_EQ(c.outcome, Moment);
    } catch (const std::out_of_range& e) {
      got = e.what();
      EXPECT_EQ(c.outcome, OutOfRange);
    } catch (const std::invalid_argument& e) {
      got = e.what();
      EXPECT_EQ(c.outcome, NotAMoment);
    }
    EXPECT_NE(got.find(c.utcOrMessage), std::string::npos) << got;
    EXPECT_EQ(WallClock::parse(c.text).has_value(), c.outcome == Moment);
  }
}

TEST_F(Timing, WallClockRefusesToBeSetOrAdvancedOutOfItsRange) {
  using std::chrono::hours, std::chrono::milliseconds, std::chrono::system_clock;
  const auto second = std::chrono::seconds(1);
  auto start = *WallClock::parse("2026-12-22T10:00:00Z");
  WallClock::set(start);
  struct Case {
    double seconds;
    const char* says;
  };
  // From 2026, 300000 days is about 821 years, beyond the range in both directions. The infinities
  // and nan have no moment at all, so they must be caught before any conversion to a clock
  // duration.
  const Case refused[] = {{1e30 * 3600, "advancing by"}, {std::nan(""), "advancing by nan s"},
                          {INFINITY, "advancing by inf s"}, {-INFINITY, "advancing by -inf s"},
                          {300000.0 * 86400, "from 2026-12-22T10:00:00Z is outside what the wall clock holds"},
                          {-300000.0 * 86400, "is outside"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.seconds);
    try {
      WallClock::advanceChecked(c.seconds);
      ADD_FAILURE() << "advanced to " << WallClock::formatUtc(WallClock::now());
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
    EXPECT_EQ(WallClock::now(), start) << "a refused advance leaves the clock";
  }
  WallClock::advanceChecked(-1.5);
  EXPECT_EQ(WallClock::now(), start - milliseconds(1500));

  // The unchecked forms (the game's own calls) refuse the same way, with a log line.
  WallClock::set(start);
  WallClock::advance(hours(24) * 300000);
  WallClock::set(system_clock::time_point(system_clock::duration::max()));
  EXPECT_EQ(WallClock::now(), start);
  // Exactly one line each, although six checked advances were refused above: the checked form
  // throws and does not write this line.
  EXPECT_EQ(logs.count("wall clock not advanced: advancing by"), 1);
  EXPECT_EQ(logs.count("wall clock not set: the moment"), 1);
  EXPECT_THROW(WallClock::setChecked(WallClock::latest() + second), std::out_of_range);
  EXPECT_THROW(WallClock::setChecked(WallClock::earliest() - second), std::out_of_range);

  // At the last moment it holds, a simulated clock stays put instead of running over.
  WallClock::setChecked(WallClock::latest() - second);
  // Three seconds of frames from one second before the end, so the clock must stop at the limit
  // for the last two.
  frames(180);
  EXPECT_EQ(WallClock::now(), WallClock::latest());
  WallClock::setChecked(WallClock::earliest());
  frames(60);
  EXPECT_EQ(WallClock::now(), WallClock::earliest() + second);
  WallClock::useSystemClock();
}

}  // namespace
