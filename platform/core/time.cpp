#include "platform/core/time.h"

#include <cmath>
#include <ctime>
#include <cstdio>

#include "platform/core/engine.h"

namespace platform {
namespace {
Clock& clk() { return Engine::current().clock(); }
}  // namespace

float Time::time() { return static_cast<float>(clk().time); }
float Time::deltaTime() { return static_cast<float>(clk().inFixedStep ? clk().fixedDeltaTime : clk().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(clk().unscaledDeltaTime); }
float Time::timeScale() { return static_cast<float>(clk().timeScale); }
void Time::setTimeScale(float scale) { clk().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return static_cast<float>(clk().fixedDeltaTime); }
void Time::setFixedDeltaTime(float step) { clk().fixedDeltaTime = step > 0.0001f ? step : 0.0001f; }
float Time::fixedTime() { return static_cast<float>(clk().fixedTime); }
uint64_t Time::frameCount() { return clk().frameCount; }
float Time::smoothDeltaTime() { return static_cast<float>(clk().smoothDeltaTime); }
float Time::timeSinceLevelLoad() { return static_cast<float>(clk().time - clk().levelLoadTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clk().unscaledTime); }
bool Time::inFixedTimeStep() { return clk().inFixedStep; }

// ---------------------------------------------------------------- wall clock

namespace {
struct WallState {
  bool simulated = false;
  WallClock::TimePoint base;
  double realAtBase = 0;  // engine real time when `base` was set
};
WallState& wall() {
  static WallState w;
  return w;
}
double realNow() { return Engine::exists() ? Engine::current().clock().unscaledTime : 0.0; }
}  // namespace

WallClock::TimePoint WallClock::now() {
  auto& w = wall();
  if (!w.simulated) return std::chrono::system_clock::now();
  // Whole microseconds: sums of 1/60 s would otherwise read 1.9999999 s for 2 s.
  auto elapsed = std::chrono::microseconds(std::llround((realNow() - w.realAtBase) * 1e6));
  return w.base + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed);
}

void WallClock::set(TimePoint moment) {
  auto& w = wall();
  w.simulated = true;
  w.base = moment;
  w.realAtBase = realNow();
}

void WallClock::advance(std::chrono::seconds by) { set(now() + by); }

void WallClock::useSystemClock() { wall().simulated = false; }

long WallClock::utcOffsetSeconds(TimePoint at) {
  std::time_t t = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

std::optional<WallClock::TimePoint> WallClock::parse(std::string_view iso) {
  std::string s(iso);
  int y, mo, d, h = 0, mi = 0, sec = 0;
  char sep = 0;
  int consumed = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &consumed) != 3) return std::nullopt;
  std::string rest = s.substr(static_cast<std::size_t>(consumed));
  if (!rest.empty()) {
    sep = rest[0];
    if (sep != 'T' && sep != ' ') return std::nullopt;
    int n = 0;
    if (std::sscanf(rest.c_str() + 1, "%2d:%2d%n", &h, &mi, &n) != 2) return std::nullopt;
    rest = rest.substr(1 + static_cast<std::size_t>(n));
    if (!rest.empty() && rest[0] == ':') {
      if (std::sscanf(rest.c_str() + 1, "%2d%n", &sec, &n) != 1) return std::nullopt;
      rest = rest.substr(1 + static_cast<std::size_t>(n));
    }
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 60) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = sec;
  std::time_t t;
  if (rest.empty()) {
    tm.tm_isdst = -1;
    t = std::mktime(&tm);  // local time
  } else if (rest == "Z") {
    t = timegm(&tm);
  } else if ((rest[0] == '+' || rest[0] == '-') && rest.size() >= 3) {
    int oh = 0, om = 0;
    if (std::sscanf(rest.c_str() + 1, "%2d:%2d", &oh, &om) < 1) return std::nullopt;
    long off = (oh * 3600L + om * 60L) * (rest[0] == '-' ? -1 : 1);
    t = timegm(&tm) - off;
  } else {
    return std::nullopt;
  }
  return std::chrono::system_clock::from_time_t(t);
}

std::string WallClock::formatUtc(TimePoint tp) {
  std::time_t t = std::chrono::system_clock::to_time_t(tp);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace platform
