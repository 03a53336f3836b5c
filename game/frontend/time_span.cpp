/*
 * Computes signed spans between two wall-clock moments, formats them as text, and loads DateTime
 * fields from YAML.
 */
#include "game/frontend/time_span.h"

#include <chrono>

#include <fmt/format.h>

namespace game {

// The result is negative when later precedes earlier. One second is 10,000,000 ticks.
TimeSpan TimeSpan::between(platform::WallClock::TimePoint later, platform::WallClock::TimePoint earlier) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  return {std::chrono::duration_cast<Ticks>(later - earlier).count()};
}

// The minus is written outside the padding, since width 2 would turn -5 into "-5" instead of
// "-05".
std::string twoDigits(int v) { return v < 0 ? fmt::format("-{:02d}", -v) : fmt::format("{:02d}", v); }

// Whole days are left out: 47 hours reads "23:00:00".
std::string TimeSpan::hms() const { return twoDigits(hours()) + ":" + twoDigits(minutes()) + ":" + twoDigits(seconds()); }

}  // namespace game

namespace platform {
// A null node clears the value to unset, while a node that can't be parsed throws and leaves f as
// it was.
void FieldTraits<game::DateTime>::load(game::DateTime& f, const YAML::Node& n, LoadContext&) {
  if (n.IsNull()) {
    f = {};
    return;
  }
  if (n.IsScalar())
    if (auto t = WallClock::parse(n.Scalar())) {
      f.value = *t;
      f.set = true;
      return;
    }
  throw FieldError("expected " + name() + ", found " + detail::describeNode(n), n.Mark());
}
}  // namespace platform
