#pragma once
// The game's clocks. Game time is real time times the time scale; real time is simulated
// (1/60 s a frame) headless and measured in a window. Read through the class-level accessors.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <optional>

namespace platform {

struct Clock {
  double time = 0;               // game time since start-up
  double deltaTime = 0;          // game delta of this frame
  double unscaledTime = 0;       // real time since start-up (the frame's start)
  double unscaledDeltaTime = 0;  // real delta of this frame
  double timeScale = 1;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;
  double accumulator = 0;
  double levelLoadTime = 0;
  double smoothDeltaTime = 1.0 / 60.0;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;
};

class Time {
 public:
  static float time();
  static float deltaTime();  // the fixed step while inside fixedUpdate
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float step);
  static float fixedTime();
  static uint64_t frameCount();
  static float smoothDeltaTime();
  static float timeSinceLevelLoad();
  static float realtimeSinceStartup();
  static bool inFixedTimeStep();
};

// Wall-clock dates for the daily bonus and timed unlocks. It runs with real time from a
// starting moment that --now, a scenario or a test may set.
//
// It holds the moments from earliest() to latest(): each of them, and the difference between
// any two, fits the clock's count of nanoseconds (about 292 years either side of 1970), so the
// game's date arithmetic cannot overflow. Moments outside are refused, never wrapped.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  static TimePoint earliest();  // 1970-01-01T00:00:00Z
  static TimePoint latest();    // 2261-12-31T23:59:59Z
  // The current moment (UTC). A simulated clock that runs past latest() stays there.
  static TimePoint now();
  // A moment outside the range (or an advance that would leave it) is logged and ignored.
  static void set(TimePoint moment);
  static void advance(std::chrono::seconds by);
  // The same for outside input (--now, scenario commands): what is refused throws
  // std::out_of_range with a message that names it and the range; the clock keeps its reading.
  static void setChecked(TimePoint moment);
  static void advanceChecked(double seconds);  // NaN and infinities are refused too
  // Back to the system clock.
  static void useSystemClock();
  // The local zone's offset from UTC at a moment, in seconds (east positive).
  static long utcOffsetSeconds(TimePoint at);
  // ISO-8601: "2026-12-22T10:00:00Z", "2026-12-22T10:00:00+02:00", or local "2026-12-22 10:00"
  // and "2026-12-22". Nothing when the text is not such a moment, names no real date or zone
  // offset, or lies outside the range.
  static std::optional<TimePoint> parse(std::string_view iso);
  // The same, saying why: std::invalid_argument when the text is not a moment (or no real
  // date, time or offset), std::out_of_range when the moment is outside the clock's range.
  static TimePoint parseChecked(std::string_view iso);
  static std::string formatUtc(TimePoint t);
};

}  // namespace platform
