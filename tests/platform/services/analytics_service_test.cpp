/*
 * Checks that analytics events end up as one JSON object a line in analytics.jsonl in the data
 * directory, and that failures are reported and not swallowed. Each test gets its own directory,
 * and the service is stopped before that directory is removed. The tests cover a normal run that
 * appends to an existing file, a service that cannot start, and a write that the system refuses.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/services/analytics/analytics_service.h"

namespace platform::testing {
namespace {

namespace fs = std::filesystem;

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    Settings::clear();
    // The process id and the test name together keep tests that run at the same time out of each
    // other's files.
    dir = fs::temp_directory_path() / ("precinct-analytics-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    App::setDataDir(dir.string());
  }
  void TearDown() override {
    analytics::Service::stop();
    Settings::clear();
    fs::remove_all(dir);
  }
  std::vector<std::string> lines() const {
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  fs::path dir;
};

TEST_F(AnalyticsServiceTest, EventsAreAppendedAsJsonLinesWithTheirUtcTime) {
  {
    // The temporary stream closes at the end of this statement, so the earlier line is on disk
    // before the service opens the file.
    std::ofstream(dir / "analytics.jsonl") << "{\"time\": \"2020-01-01T00:00:00Z\", \"event\": \"earlier\"}\n";
  }
  Engine engine;  // the wall clock reads the engine's real time
  WallClock::set(*WallClock::parse("2026-03-04T05:06:07Z"));
  analytics::Service* s = analytics::Service::start();
  ASSERT_TRUE(s->available()) << s->unavailableReason();
  s->sendEvent("User_Started_2_3");
  s->sendEvent("odd \"name\"\\");
  // The clock is shared by the whole process, so it is restored before the assertions, which may
  // leave the test early.
  WallClock::useSystemClock();

  // The service is still running here, so each event must reach the file during sendEvent and not
  // only at stop().
  auto got = lines();
  ASSERT_EQ(got.size(), 3u) << "earlier events are kept";
  EXPECT_EQ(got[1], "{\"time\": \"2026-03-04T05:06:07Z\", \"event\": \"User_Started_2_3\"}");
  EXPECT_EQ(got[2], "{\"time\": \"2026-03-04T05:06:07Z\", \"event\": \"odd \\\"name\\\"\\\\\"}");
  EXPECT_EQ(s->lastEvent(), "odd \"name\"\\");
  EXPECT_EQ(s->sentCount(), 2);
}

TEST_F(AnalyticsServiceTest, UnavailableWhenSwitchedOffOrTheFileDoesNotOpenAndSaysWhyOnce) {
  struct Case {
    const char* name;
    bool enabled;
    bool blockFile;
    const char* reason;
  } cases[] = {
      {"switched off", false, false, "analytics.enabled"},
      {"file does not open", true, true, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // start() keeps a service that is already running, so without this stop the second case would
    // test the first one's service.
    analytics::Service::stop();
    fs::remove_all(dir / "analytics.jsonl");
    if (c.blockFile) fs::create_directories(dir / "analytics.jsonl");  // a directory is no file to append to
    Settings::set("analytics.enabled", c.enabled ? "true" : "false");
    log::Capture capture;
    analytics::Service* s = analytics::Service::start();
    EXPECT_FALSE(s->available());
    EXPECT_NE(s->unavailableReason().find(c.reason), std::string::npos) << s->unavailableReason();
    EXPECT_EQ(capture.count("analytics: not available"), 1);
    EXPECT_THROW(s->sendEvent("x"), std::runtime_error);
    analytics::Service::start();  // already started: no second line
    EXPECT_EQ(capture.count("analytics: not available"), 1);
  }
}

TEST_F(AnalyticsServiceTest, AFailedWriteThrowsWithTheSystemsReason) {
  // Linux lets /dev/full be opened for writing but fails each write for lack of space. That makes
  // the service available and leaves the error to sendEvent.
  analytics::Service s("/dev/full", true);
  ASSERT_TRUE(s.available());
  try {
    s.sendEvent("User_PausedGame");
    FAIL() << "a write to a full device reported success";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
  }
  // An event counts as sent only after its write succeeded.
  EXPECT_EQ(s.sentCount(), 0);
}

}  // namespace
}  // namespace platform::testing
