/*
 * Checks when analytics becomes available, how event names are rewritten, and what a send does to
 * the time scale. Events pass through CustomAnalytics::logDesignEvent into analytics.jsonl in the
 * test's directory, and sent() reads them back from there. Booting sets the availability flag, so
 * a test that forces it has to do so after boot().
 */
#include <gtest/gtest.h>

#include <fstream>

#include "game/services/custom_analytics.h"
#include "platform/core/time.h"
#include "platform/services/analytics/analytics_service.h"
#include "services_fixture.h"

namespace game::testing {
namespace {

using platform::Time;
using platform::log::Capture;

class CustomAnalyticsTest : public ServicesFixture {
 protected:
  std::vector<std::string> sent() const {
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
      // The marker is 10 characters long and the line ends with a quote and a brace, 2 more, so
      // the name starts at `at` + 10 and has size - at - 12 characters. In {"event": "ab"} that is
      // 15 - 1 - 12 = 2. This holds while the event is the last field. A line without the marker
      // is kept whole, so that a comparison shows it.
      auto at = l.find("\"event\": \"");
      out.push_back(at == std::string::npos ? l : l.substr(at + 10, l.size() - at - 12));
    }
    return out;
  }
};

TEST_F(CustomAnalyticsTest, TheFlagIsSetOnlyWhenTheServiceStartsAllowedAndItsFileOpens) {
  struct Case {
    const char* name;
    const char* enabled;  // nullptr: the built-in default
    bool blockFile;
    bool available;
  } cases[] = {
      {"default", nullptr, false, true},
      {"switched off", "false", false, false},
      {"file does not open", "true", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stopping has to clear the flag, or the last case's value could pass for this one's.
    stop();
    EXPECT_FALSE(CustomAnalytics::isAnalyticsAvailable);
    platform::Settings::clear();
    if (c.enabled) platform::Settings::set("analytics.enabled", c.enabled);
    std::filesystem::remove_all(dir / "analytics.jsonl");
    // A directory under the file's name makes the open fail.
    if (c.blockFile) std::filesystem::create_directories(dir / "analytics.jsonl");
    boot();
    EXPECT_EQ(CustomAnalytics::isAnalyticsAvailable, c.available);
  }
}

TEST_F(CustomAnalyticsTest, WithTheFlagFalseACallOnlyLogsAndLeavesTheTimeScale) {
  boot();
  CustomAnalytics::isAnalyticsAvailable = false;
  // Neither 0 nor 1, so a reset or a pause would show.
  Time::setTimeScale(0.0001f);
  Capture log;
  CustomAnalytics::logDesignEvent("User_PausedGame");
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("cannot be used"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_TRUE(sent().empty());
}

TEST_F(CustomAnalyticsTest, ASentEventHasItsBlanksReplacedIsLoggedAndSetsTheTimeScaleToOne) {
  boot();
  ASSERT_TRUE(CustomAnalytics::isAnalyticsAvailable);
  // Each blank becomes its own underscore, without trimming or merging.
  struct Case {
    const char* name;
    const char* sentAs;
  } cases[] = {
      {"User_Started_2_3", "User_Started_2_3"},
      {"User Pressed  Main Menu", "User_Pressed__Main_Menu"},
      {" ZombieKillCount_15 ", "_ZombieKillCount_15_"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Time::setTimeScale(0);
    Capture log;
    CustomAnalytics::logDesignEvent(c.name);
    EXPECT_TRUE(log.contains(std::string("Analytics: ") + c.sentAs));
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    expected.push_back(c.sentAs);
  }
  EXPECT_EQ(sent(), expected);
}

TEST_F(CustomAnalyticsTest, AFailedSendIsLoggedAsAnAnalyticsErrorAndLeavesTheTimeScale) {
  // The link has to be there before boot() opens the file.
  std::filesystem::create_directories(dir);
  std::filesystem::create_symlink("/dev/full", dir / "analytics.jsonl");  // opens, but every write fails
  boot();
  ASSERT_TRUE(CustomAnalytics::isAnalyticsAvailable);
  Time::setTimeScale(0.05f);
  Capture log;
  CustomAnalytics::logDesignEvent("User_Resumed");
  EXPECT_TRUE(log.contains("Analytics: Error in Analytics: cannot write to")) << log.lines().front();
  EXPECT_FALSE(log.contains("Analytics: User_Resumed"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
}

TEST_F(CustomAnalyticsTest, KillCountMilestones) {
  // The result is the smallest milestone not below the count: 50 stays 50 and 51 gives 75. Past
  // 1000 there is none.
  struct Case {
    int count;
    std::optional<int> milestone;
  } cases[] = {{0, 5},    {1, 5},     {5, 5},     {6, 10},     {10, 10},  {11, 15},   {12, 15},   {49, 50},
               {50, 50},  {51, 75},   {75, 75},   {76, 100},   {101, 150}, {151, 300}, {301, 450}, {451, 600},
               {600, 600}, {601, 1000}, {1000, 1000}, {1001, std::nullopt}, {1200, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(CustomAnalytics::KillCountMilestone(c.count), c.milestone) << c.count;
}

}  // namespace
}  // namespace game::testing
