#pragma once
// The stored date-time form: the decimal text of a signed 64-bit number whose low 62 bits are
// the moment's tick count in UTC (100 ns units since 0001-01-01 00:00 UTC) and whose top bit
// marks a value taken from local time, so the text is normally negative. Because the ticks
// are UTC, a value written under one UTC offset reads back as the same moment under another;
// the local reading of it follows the zone in force when it is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/time.h"

namespace platform {

namespace stored_date_time {
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
// 0001-01-01 to 1970-01-01.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999.
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
inline constexpr uint64_t kLocalFlag = 0x8000'0000'0000'0000ull;
inline constexpr uint64_t kUtcFlag = 0x4000'0000'0000'0000ull;
inline constexpr uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;

// UTC ticks of a moment (rounded down to whole ticks).
int64_t utcTicks(WallClock::TimePoint moment);
}  // namespace stored_date_time

// A moment taken from local time, as stored text.
std::string encodeStoredDateTime(WallClock::TimePoint moment);
// The moment a stored text names; nullopt for text that is not a stored date-time (or one
// outside what the clock can represent). Values marked UTC are read as UTC and unmarked ones
// as a local reading, as other writers of the same form produce them.
std::optional<WallClock::TimePoint> decodeStoredDateTime(std::string_view text);

}  // namespace platform
