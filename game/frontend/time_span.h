#pragma once
// Dates and spans as the daily bonus and the timed unlocks count them: a span is a signed tick
// count (100 ns) whose day, hour, minute and second parts all carry the span's sign, truncated
// toward zero, so 47 hours read as 1 day and 23 hours, and a span one hour in the past reads -01.
#include <cstdint>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/time.h"

namespace game {

struct TimeSpan {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

  int64_t ticks = 0;

  static TimeSpan between(platform::WallClock::TimePoint later, platform::WallClock::TimePoint earlier);
  static TimeSpan fromSeconds(double s) { return {static_cast<int64_t>(s * static_cast<double>(kTicksPerSecond))}; }

  int days() const { return static_cast<int>(ticks / kTicksPerDay); }
  int hours() const { return static_cast<int>((ticks / kTicksPerHour) % 24); }
  int minutes() const { return static_cast<int>((ticks / kTicksPerMinute) % 60); }
  int seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }
  double totalSeconds() const { return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond); }

  // "hh:mm:ss" with each part as two digits and its sign ("-01:-05:-09" for a span in the past).
  std::string hms() const;
  friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

// A moment on the wall clock; unset until something stores one.
struct DateTime {
  platform::WallClock::TimePoint value{};
  bool set = false;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Two digits at least, with a leading minus for negatives: 5 -> "05", -1 -> "-01", 123 -> "123".
std::string twoDigits(int v);

}  // namespace game

namespace platform {
// Spans load from seconds and read back as seconds; dates load from ISO-8601 text and read as UTC text.
template <>
struct FieldTraits<game::TimeSpan> {
  static std::string name() { return "a time span in seconds"; }
  static void load(game::TimeSpan& f, const YAML::Node& n, LoadContext& ctx) {
    double s = 0;
    FieldTraits<double>::load(s, n, ctx);
    f = game::TimeSpan::fromSeconds(s);
  }
  static Value get(const game::TimeSpan& f) { return Value::of(f.totalSeconds()); }
  static void copy(const game::TimeSpan& s, game::TimeSpan& d, const CloneContext&) { d = s; }
};
template <>
struct FieldTraits<game::DateTime> {
  static std::string name() { return "a date and time (\"2026-12-22T10:00:00Z\")"; }
  static void load(game::DateTime& f, const YAML::Node& n, LoadContext&);
  static Value get(const game::DateTime& f) {
    return f.set ? Value::of(WallClock::formatUtc(f.value)) : Value::null();
  }
  static void copy(const game::DateTime& s, game::DateTime& d, const CloneContext&) { d = s; }
};
}  // namespace platform
