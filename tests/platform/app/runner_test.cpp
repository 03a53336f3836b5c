#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

using namespace platform;

namespace {

// Counts frames and loads its `next` scene when told to: enough to drive every runner command.
struct Counter : Behaviour {
  int frames = 0;
  int next = -1;
  std::vector<int> prices;
  Ref<GameObject> dialog;
  void update() override { ++frames; }
  void Open() { SceneManager::loadScene(next); }
  void Add(int n) { frames += n; }
  static void describe(Describe<Counter>& d) {
    d.field("frames", &Counter::frames).field("next", &Counter::next).field("prices", &Counter::prices).method("Open", &Counter::Open).method("Add", &Counter::Add);
  }
};

class Runner : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log::setEcho(false);
    registerType<Counter>();
    registerType<Transform>("Transform");
    scenario::registerCoreCommands();
  }
  int run(const std::string& script) {
    ProcessOptions o;
    o.contentDir = std::string(PRECINCT_TEST_FIXTURES) + "/content";
    o.dataDir = testing::TempDir() + "/runner-data";
    GameProcess p(o);
    p.start();
    scenario::Runner r(p);
    testing::internal::CaptureStderr();
    int rc = r.runText(script, "test.scenario");
    err = testing::internal::GetCapturedStderr();
    return rc;
  }
  std::string err;
};

TEST_F(Runner, ExitCodesForPassingFailingAndBrokenScripts) {
  struct Case {
    const char* script;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"boot 0\nrun 10 frames\nexpect :Counter.frames == 10\nexpect scene.index == 0\n", 0, ""},
      {"boot 0\nexpect :Counter.prices[1] == 500\nexpect 1000 - :Counter.prices[2] == -200\n", 0, ""},
      {"boot 0\nexpect \"@dialog.active\" == false\nexpect @menu.activeInHierarchy\nexpect :Counter.enabled == true\n", 0, ""},
      {"boot 0\ncall :Counter.Open\nrun 1 frames\nexpect scene.index == 1\nexpect scene.name == \"shop\"\n", 0, ""},
      {"boot 0\ncall :Counter.Add 5\nexpect :Counter.frames >= 5\n", 0, ""},
      {"boot 0\nexpect :Counter.frames == 3\n", 1, "test.scenario:2: FAILED: expect :Counter.frames == 3\n  expected == 3, found 0"},
      {"boot 0\nuntil :Counter.frames > 100 within 1s\n", 1, "still not true after 1s"},
      {"boot 0\nexpect :Counter#1.frames == 0\n", 1, "no live Counter #1"},
      {"boot 0\nfly away\n", 2, "test.scenario:2: script error: fly away\n  unknown command 'fly'"},
      {"boot 0\nexpect :Counter.nope == 1\n", 2, "Counter has no field 'nope'"},
      {"boot 0\nexpect :NoSuchType.x == 1\n", 2, "unknown component type 'NoSuchType'"},
      {"run soon\n", 2, "expected a duration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

TEST_F(Runner, SceneNotInTheBuildIsRecordedAndTheRouteAsserted) {
  EXPECT_EQ(run("boot 0\nexpect scene.requested == 0\n"
                "call /Menu:Counter.Open\n"  // next: 1 loads the shop
                "run 1 frames\nexpect scene.requested == 1\n"
                "boot 1\nexpect scene.index == 1\n"),
            0)
      << err;
  EXPECT_EQ(run("boot 0\nwallclock set 2026-12-22T10:00:00Z\nwallclock advance 30h\nrun 1s\nexpect log.count \"nothing like this\" == 0\n"), 0) << err;
}

TEST_F(Runner, RestartKeepsTheDataDirectoryAndFreshEmptiesIt) {
  std::string data = testing::TempDir() + "/runner-data";
  EXPECT_EQ(run("fresh\nboot 0\nrestart\nboot 1\nexpect scene.index == 1\n"), 0) << err;
  std::ofstream(data + "/marker") << "x";
  EXPECT_EQ(run("restart\n"), 0);
  EXPECT_TRUE(std::filesystem::exists(data + "/marker"));
  EXPECT_EQ(run("fresh\n"), 0);
  EXPECT_FALSE(std::filesystem::exists(data + "/marker"));
}

}  // namespace
