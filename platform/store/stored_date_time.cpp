#include "platform/store/stored_date_time.h"

#include <charconv>
#include <limits>

namespace platform {

using namespace stored_date_time;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;

int64_t stored_date_time::utcTicks(WallClock::TimePoint moment) {
  return std::chrono::floor<Ticks>(moment.time_since_epoch()).count() + kUnixEpochTicks;
}

std::string encodeStoredDateTime(WallClock::TimePoint moment) {
  // Every moment the clock can hold lies well inside years 1 to 9999, so the ticks fit 62 bits.
  uint64_t bits = static_cast<uint64_t>(utcTicks(moment)) | kLocalFlag;
  return std::to_string(static_cast<int64_t>(bits));
}

namespace {

std::optional<WallClock::TimePoint> fromUtcTicks(int64_t ticks) {
  using Dur = WallClock::TimePoint::duration;
  // The wall clock's range (1970 to 2261) is far narrower than the form's; a moment outside it
  // reads as missing, so a hand-edited date cannot make "stored moment - now" overflow.
  constexpr auto lo = std::chrono::duration_cast<Ticks>(Dur::min()).count() + 1;
  constexpr auto hi = std::chrono::duration_cast<Ticks>(Dur::max()).count() - 1;
  int64_t sinceUnix = ticks - kUnixEpochTicks;
  if (sinceUnix < lo || sinceUnix > hi) return std::nullopt;
  WallClock::TimePoint t(std::chrono::duration_cast<Dur>(Ticks(sinceUnix)));
  if (t < WallClock::earliest() || t > WallClock::latest()) return std::nullopt;
  return t;
}

}  // namespace

std::optional<WallClock::TimePoint> decodeStoredDateTime(std::string_view text) {
  int64_t data = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, data);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  uint64_t bits = static_cast<uint64_t>(data);
  int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
  if (bits & kLocalFlag) {
    // A local moment just after year 1 east of Greenwich is stored wrapped below the ceiling.
    constexpr int64_t ceiling = static_cast<int64_t>(kUtcFlag);
    if (ticks > ceiling - kTicksPerDay) ticks -= ceiling;
    if (ticks > kMaxTicks) return std::nullopt;
    return fromUtcTicks(ticks);
  }
  if (ticks > kMaxTicks) return std::nullopt;
  if (bits & kUtcFlag) return fromUtcTicks(ticks);
  // Unmarked: a wall-clock reading in the local zone.
  auto asIfUtc = fromUtcTicks(ticks);
  if (!asIfUtc) return std::nullopt;
  return fromUtcTicks(ticks - static_cast<int64_t>(WallClock::utcOffsetSeconds(*asIfUtc)) * kTicksPerSecond);
}

}  // namespace platform
