/*
 * Runs short scenario scripts against a whole GameProcess to check the agent.remaining value that
 * scripts can wait for and test. The scene comes from the test content directory, while the
 * navmesh is baked from the fixture's yard through the global geometry source. Each script gets a
 * process of its own, and the test compares the runner's return code and what it wrote to stderr.
 */
#include <gtest/gtest.h>

#include "platform/app/game_process.h"
#include "platform/app/scenario.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/transform.h"
#include "tests/platform/nav/nav_fixture.h"

using namespace platform;

namespace {

// Sends an agent to an object before the first frame, as a level script would.
struct SendTo : Behaviour {
  Ref<NavMeshAgent> agent;
  Ref<Transform> goal;
  void start() override { agent->setDestination(goal->position()); }
  // The names under which a scene file can fill the two references.
  static void describe(Describe<SendTo>& d) { d.field("agent", &SendTo::agent).field("goal", &SendTo::goal); }
};

class NavScenario : public ::testing::Test {
 protected:
  // Type and command registration is global, so once for the suite is enough.
  static void SetUpTestSuite() {
    log::setEcho(false);
    nav::registerModule();
    registerType<SendTo>();
    scenario::registerCoreCommands();
  }
  void TearDown() override { NavMeshSurface::setGeometrySource(nullptr); }
  int run(const std::string& script) {
    nav_test::Soup yard = nav_test::yard();
    NavMeshSurface::setGeometrySource([yard](uint32_t, std::vector<vec3>& v, std::vector<uint32_t>& i) {
      v = yard.vertices, i = yard.indices;
    });
    ProcessOptions o;
    o.contentDir = std::string(PRECINCT_TEST_SOURCE) + "/content";
    o.dataDir = testing::TempDir() + "/nav-scenario-data";
    GameProcess p(o);
    p.start();
    scenario::Runner r(p);
    // Capturing starts after the process is up, so err holds the runner's messages and not the
    // start-up output.
    testing::internal::CaptureStderr();
    int rc = r.runText(script, "nav.scenario");
    err = testing::internal::GetCapturedStderr();
    return rc;
  }
  std::string err;
};

TEST_F(NavScenario, AgentRemainingFollowsTheWalkerThroughTheDoor) {
  struct Case {
    const char* script;
    int code;
    const char* says;
  } cases[] = {
      {"boot 0\nrun 2 frames\nexpect agent.remaining @walker > 22\n"
       "until agent.remaining @walker <= 0.5 within 15s\nrun 1s\nexpect agent.remaining @walker > 0.3\n",
       0, ""},
      {"boot 0\nrun 2 frames\nexpect agent.remaining @walker < 10\n", 1, "expected < 10, found 2"},
      {"boot 0\nexpect agent.remaining /Navigation == 0\n", 2, "/Navigation has no NavMeshAgent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(run(c.script), c.code) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace
