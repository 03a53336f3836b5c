// The stored date-time form of the daily bonus and the timed unlocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/store/stored_date_time.h"

using namespace platform;
using namespace std::chrono;

namespace {

WallClock::TimePoint utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// Switches the process's zone for one test and puts the old one back.
class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    set(tz);
  }
  ~Zone() {
    if (had_) set(old_.c_str());
    else unsetenv("TZ"), tzset();
  }
  static void set(const char* tz) { setenv("TZ", tz, 1), tzset(); }

 private:
  std::string old_;
  bool had_ = false;
};

int localHour(WallClock::TimePoint t) {
  std::time_t c = system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&c, &tm);
  return tm.tm_hour;
}

TEST(StoredDateTime, IsUtcTicksWithTheLocalMarkInTheTopBit) {
  // 2024-01-01 00:00 UTC is 638396640000000000 ticks; with the top bit the number is negative.
  EXPECT_EQ(stored_date_time::utcTicks(utc(2024, 1, 1)), 638396640000000000);
  EXPECT_EQ(encodeStoredDateTime(utc(2024, 1, 1)), "-8584975396854775808");
  EXPECT_EQ(stored_date_time::utcTicks(utc(1970, 1, 1)), stored_date_time::kUnixEpochTicks);
}

TEST(StoredDateTime, RoundTripsToTheTick) {
  const WallClock::TimePoint moments[] = {
      utc(2024, 1, 1),
      utc(2026, 12, 22, 10, 0, 0) + nanoseconds(123456700),
      utc(1970, 1, 1) + nanoseconds(100),
      utc(2000, 2, 29, 12),
      utc(2261, 12, 31, 23, 59, 59),
      utc(1970, 1, 1),
  };
  for (auto m : moments) {
    std::string text = encodeStoredDateTime(m);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.front(), '-');
    auto back = decodeStoredDateTime(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, m);
  }
  // Finer than a tick is dropped, never rounded into the next tick.
  auto fine = utc(2026, 5, 5) + nanoseconds(199);
  EXPECT_EQ(*decodeStoredDateTime(encodeStoredDateTime(fine)), utc(2026, 5, 5) + nanoseconds(100));
}

TEST(StoredDateTime, WrittenUnderOneOffsetAndReadUnderAnotherIsTheSameMoment) {
  const auto claim = utc(2026, 3, 1, 12);
  std::string text;
  {
    Zone tokyo("JST-9");
    EXPECT_EQ(localHour(claim), 21);
    text = encodeStoredDateTime(claim);
  }
  {
    Zone newYork("EST5");
    EXPECT_EQ(encodeStoredDateTime(claim), text) << "the text does not depend on the zone";
    auto read = decodeStoredDateTime(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, claim);
    EXPECT_EQ(localHour(*read), 7) << "read back as the new zone's local time";
  }
}

TEST(StoredDateTime, UnmarkedAndUtcMarkedValuesOfTheSameFormAreRead) {
  Zone newYork("EST5");
  const int64_t ticks = 638396640000000000;  // 2024-01-01 00:00
  EXPECT_EQ(decodeStoredDateTime(std::to_string(ticks)), utc(2024, 1, 1, 5)) << "an unmarked value is a local reading";
  EXPECT_EQ(decodeStoredDateTime(std::to_string(ticks | static_cast<int64_t>(stored_date_time::kUtcFlag))),
            utc(2024, 1, 1));
}

TEST(StoredDateTime, MalformedTextReadsAsMissing) {
  const auto flag = static_cast<int64_t>(stored_date_time::kLocalFlag);
  const std::string texts[] = {
      "",
      " ",
      "abc",
      "-",
      "+5",
      "12a",
      "1.5",
      " -8584975396854775808",
      "-8584975396854775808 ",
      "-8584975396854775808\n",
      "99999999999999999999",
      "-9999999999999999999999",
      "0x10",
      std::to_string(flag | (stored_date_time::kMaxTicks + 1)),  // past 9999-12-31
      std::to_string(flag | 0x3FFF'0000'0000'0000),
      std::to_string(flag | 1),                                   // year 1: the clock cannot hold it
      std::to_string(flag | 3'000'000'000'000'000'000),           // year 9507
      // Well-formed, but outside what the wall clock holds: a hand-edited date cannot overflow
      // the countdowns that subtract now from it.
      encodeStoredDateTime(utc(1969, 12, 31, 23, 59, 59)),
      encodeStoredDateTime(utc(2262, 1, 1)),
  };
  for (const auto& t : texts) EXPECT_EQ(decodeStoredDateTime(t), std::nullopt) << '"' << t << '"';
}

}  // namespace
