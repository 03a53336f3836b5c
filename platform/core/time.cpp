/*
 * Gives game code its two sources of time. The Time functions read the current engine's clock,
 * narrowed to float where they return seconds. WallClock gives calendar time: the system clock, or
 * a simulated moment that moves on with the engine's unscaled time. Simulated changes all pass
 * through setChecked(), which throws outside the supported range; set() and advance() turn that
 * into a logged warning, as parse() turns a failed parseChecked() into an empty result.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace platform {
namespace {
Clock& clk() { return Engine::current().clock(); }
}  // namespace

float Time::time() { return static_cast<float>(clk().time); }
// Inside a fixed step this is the fixed step length, so the same movement code works in both kinds
// of update.
float Time::deltaTime() { return static_cast<float>(clk().inFixedStep ? clk().fixedDeltaTime : clk().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(clk().unscaledDeltaTime); }
float Time::timeScale() { return static_cast<float>(clk().timeScale); }
void Time::setTimeScale(float scale) { clk().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return static_cast<float>(clk().fixedDeltaTime); }
// Tested as "greater than", so a NaN step also ends up at the 0.0001 floor, as zero and negative
// steps do.
void Time::setFixedDeltaTime(float step) { clk().fixedDeltaTime = step > 0.0001f ? step : 0.0001f; }
float Time::fixedTime() { return static_cast<float>(clk().fixedTime); }
uint64_t Time::frameCount() { return clk().frameCount; }
float Time::smoothDeltaTime() { return static_cast<float>(clk().smoothDeltaTime); }
float Time::timeSinceLevelLoad() { return static_cast<float>(clk().time - clk().levelLoadTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clk().unscaledTime); }
bool Time::inFixedTimeStep() { return clk().inFixedStep; }

// ---------------------------------------------------------------- wall clock

namespace {
// One state for the whole process, not one per engine, while realAtBase is a reading of whichever
// engine was current when `base` was set.
struct WallState {
  bool simulated = false;
  WallClock::TimePoint base;
  double realAtBase = 0;  // engine real time when `base` was set
};
WallState& wall() {
  static WallState w;
  return w;
}
// Without an engine the reading is 0, so a simulated moment set then stands still until an engine
// exists.
double realNow() { return Engine::exists() ? Engine::current().clock().unscaledTime : 0.0; }

using Duration = WallClock::TimePoint::duration;
constexpr std::time_t kEarliestSeconds = 0;            // 1970-01-01T00:00:00Z
constexpr std::time_t kLatestSeconds = 9'214'646'399;  // 2261-12-31T23:59:59Z
// With 64-bit nanosecond ticks the clock holds about 9,223,372,036 s, just above the 9,214,646,399
// s of the range.
static_assert(std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count() > kLatestSeconds - kEarliestSeconds,
              "every difference between two moments of the range fits the clock");

double secondsSinceEpoch(WallClock::TimePoint t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

std::string rangeText() {
  return WallClock::formatUtc(WallClock::earliest()) + " to " + WallClock::formatUtc(WallClock::latest());
}

[[noreturn]] void refuse(const std::string& what) {
  throw std::out_of_range(what + " is outside what the wall clock holds (" + rangeText() + ")");
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1 to 12, as it indexes the table. February 2000 has 29 days, February 2100 has
// 28.
int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `n` digits at `at`, moving past them.
bool digits(std::string_view s, std::size_t& at, int n, int& out) {
  if (at + static_cast<std::size_t>(n) > s.size()) return false;
  out = 0;
  for (int i = 0; i < n; ++i) {
    char c = s[at + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  // Moved only when all digits were read, so a failed call leaves `at` where it was.
  at += static_cast<std::size_t>(n);
  return true;
}
// Leaves `at` alone on a mismatch, which lets parseChecked() use it to try for an optional
// character.
bool literal(std::string_view s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}
}  // namespace

WallClock::TimePoint WallClock::earliest() { return std::chrono::system_clock::from_time_t(kEarliestSeconds); }
WallClock::TimePoint WallClock::latest() { return std::chrono::system_clock::from_time_t(kLatestSeconds); }

WallClock::TimePoint WallClock::now() {
  auto& w = wall();
  if (!w.simulated) return std::chrono::system_clock::now();
  double elapsed = realNow() - w.realAtBase;
  // Compared as doubles before any conversion, so a huge elapsed time cannot overflow the sum
  // below. The negated test sends NaN to latest() as well.
  if (!(elapsed < secondsSinceEpoch(latest()) - secondsSinceEpoch(w.base))) return latest();
  // Whole microseconds: sums of 1/60 s would otherwise read 1.9999999 s for 2 s.
  auto micros = std::chrono::microseconds(std::llround(std::max(elapsed, -1e9) * 1e6));
  return std::max(earliest(), w.base + std::chrono::duration_cast<Duration>(micros));
}

// Checks before it writes, so a refused moment leaves the clock as it was. Both ends of the range
// are accepted.
void WallClock::setChecked(TimePoint moment) {
  if (moment < earliest() || moment > latest()) refuse("the moment " + formatUtc(moment));
  auto& w = wall();
  w.simulated = true;
  w.base = moment;
  w.realAtBase = realNow();
}

// Starts from now(), so advancing while on the system clock switches to simulated time from the
// present moment. Negative seconds go back.
void WallClock::advanceChecked(double seconds) {
  std::string what = fmt::format("advancing by {} s", seconds);
  if (!std::isfinite(seconds)) refuse(what);
  TimePoint from = now();
  double to = secondsSinceEpoch(from) + seconds;
  // Must come before the rounding below: 1e12 s, for instance, would not fit the clock's integer
  // ticks.
  if (to < secondsSinceEpoch(earliest()) || to > secondsSinceEpoch(latest())) refuse(what + " from " + formatUtc(from));
  setChecked(from + std::chrono::round<Duration>(std::chrono::duration<double>(seconds)));
}

void WallClock::set(TimePoint moment) {
  try {
    setChecked(moment);
  } catch (const std::out_of_range& e) {
    log::warnf("wall clock not set: {}", e.what());
  }
}

void WallClock::advance(std::chrono::seconds by) {
  try {
    advanceChecked(static_cast<double>(by.count()));
  } catch (const std::out_of_range& e) {
    log::warnf("wall clock not advanced: {}", e.what());
  }
}

// The old base stays behind unused; setChecked() writes a new one whenever it turns simulation on
// again.
void WallClock::useSystemClock() { wall().simulated = false; }

// Seconds east of UTC under the local zone's rules at that moment, daylight saving included: 7200
// for UTC+2.
long WallClock::utcOffsetSeconds(TimePoint at) {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

// Reads left to right, with `at` as the shared position. Bad form or impossible fields throw
// std::invalid_argument; a proper moment outside the range throws std::out_of_range. A date alone
// means local midnight.
WallClock::TimePoint WallClock::parseChecked(std::string_view iso) {
  std::string quoted = "'" + std::string(iso) + "'";
  auto notAMoment = [&]() -> std::invalid_argument {
    return std::invalid_argument(quoted + " is not an ISO-8601 moment such as 2026-12-22T10:00:00Z or 2026-12-22 10:00");
  };
  std::size_t at = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (!digits(iso, at, 4, y) || !literal(iso, at, '-') || !digits(iso, at, 2, mo) || !literal(iso, at, '-') ||
      !digits(iso, at, 2, d))
    throw notAMoment();
  if (at < iso.size()) {
    if (iso[at] != 'T' && iso[at] != ' ') throw notAMoment();
    ++at;
    if (!digits(iso, at, 2, h) || !literal(iso, at, ':') || !digits(iso, at, 2, mi)) throw notAMoment();
    if (literal(iso, at, ':') && !digits(iso, at, 2, sec)) throw notAMoment();
  }
  if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo))
    throw std::invalid_argument(quoted + ": " + std::string(iso.substr(0, 10)) + " is not a date");
  // Second 60 is let through for leap seconds; the conversion below carries it over, so 23:59:60
  // becomes 00:00:00 of the next day.
  if (h > 23 || mi > 59 || sec > 60) throw std::invalid_argument(quoted + ": no such time of day");
  // Zone: none (local), Z, or +HH:MM, +HHMM, +HH.
  enum class Zone { Local, Utc, Offset } zone = Zone::Local;
  long offset = 0;
  if (at < iso.size()) {
    if (iso[at] == 'Z' && at + 1 == iso.size()) {
      zone = Zone::Utc;
    } else if (iso[at] == '+' || iso[at] == '-') {
      int sign = iso[at] == '-' ? -1 : 1, oh = 0, om = 0;
      std::size_t start = at++;
      if (!digits(iso, at, 2, oh)) throw notAMoment();
      if (at < iso.size()) {
        // The result is ignored because the colon is optional: +05:30 and +0530 both pass, while
        // +05: fails for lack of minutes.
        literal(iso, at, ':');
        if (!digits(iso, at, 2, om)) throw notAMoment();
      }
      if (at != iso.size()) throw notAMoment();
      if (oh > 23 || om > 59)
        throw std::invalid_argument(quoted + ": " + std::string(iso.substr(start)) + " is not a zone offset (-23:59 to +23:59)");
      zone = Zone::Offset;
      offset = sign * (oh * 3600L + om * 60L);
    } else {
      throw notAMoment();
    }
  }
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = sec;
  std::time_t t;
  if (zone == Zone::Local) {
    // Lets mktime decide whether daylight saving applies on that date; the 0 left by the
    // initializer would mean standard time.
    tm.tm_isdst = -1;
    t = std::mktime(&tm);
  } else {
    // The offset is how far local time is ahead of UTC, so it is subtracted: 10:00-05:30 has
    // offset -19800 and gives 15:30Z.
    t = timegm(&tm) - offset;
  }
  // Also catches a failed mktime, whose -1 lies below the earliest second.
  if (t < kEarliestSeconds || t > kLatestSeconds) refuse(quoted);
  return std::chrono::system_clock::from_time_t(t);
}

std::optional<WallClock::TimePoint> WallClock::parse(std::string_view iso) {
  try {
    return parseChecked(iso);
  } catch (const std::logic_error&) {  // invalid_argument and out_of_range
    return std::nullopt;
  }
}

// Writes whole seconds only, in a form parseChecked() reads back. A four-digit year makes 20
// characters, well within the buffer.
std::string WallClock::formatUtc(TimePoint tp) {
  std::time_t t = std::chrono::system_clock::to_time_t(tp);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace platform
