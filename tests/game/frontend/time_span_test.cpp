/*
 * Checks how TimeSpan splits a signed difference into days, hours, minutes and seconds, and that
 * its text leaves whole days out.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "game/frontend/time_span.h"

using game::TimeSpan;
using namespace std::chrono_literals;

TEST(TimeSpanTest, PartsTruncateTowardZeroAndCarryTheSign) {
  struct Case {
    std::chrono::seconds span;
    int days, hours, minutes, seconds;
    const char* hms;
  };
  // 47 h is 1 day and 23 h, so the text reads 23:00:00. -26 h becomes -1 day and -2 h.
  const Case cases[] = {
      {23h, 0, 23, 0, 0, "23:00:00"},
      {47h, 1, 23, 0, 0, "23:00:00"},
      {50h, 2, 2, 0, 0, "02:00:00"},
      {42s, 0, 0, 0, 42, "00:00:42"},
      {24h - 1s, 0, 23, 59, 59, "23:59:59"},
      {-(1h + 5min + 9s), 0, -1, -5, -9, "-01:-05:-09"},
      {-(26h), -1, -2, 0, 0, "-02:00:00"},
  };
  // Starting 1000 h in keeps both ends after the epoch, even for -26 h.
  auto base = platform::WallClock::TimePoint{} + 1000h;
  for (const Case& c : cases) {
    TimeSpan t = TimeSpan::between(base + c.span, base);
    EXPECT_EQ(t.days(), c.days) << c.hms;
    EXPECT_EQ(t.hours(), c.hours) << c.hms;
    EXPECT_EQ(t.minutes(), c.minutes) << c.hms;
    EXPECT_EQ(t.seconds(), c.seconds) << c.hms;
    EXPECT_EQ(t.hms(), c.hms);
  }
}

TEST(TimeSpanTest, TwoDigitsKeepsLongerNumbersWhole) {
  EXPECT_EQ(game::twoDigits(5), "05");
  EXPECT_EQ(game::twoDigits(-1), "-01");
  EXPECT_EQ(game::twoDigits(123), "123");
}
