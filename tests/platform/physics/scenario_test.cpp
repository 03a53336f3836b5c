/*
 * Runs scenario scripts in a headless game process and checks their return code and captured
 * output. The types and commands are registered once for the suite, before a process starts. Each
 * run() then builds its own GameProcess, so two runs of one script share no process and their
 * output can be compared as text.
 */
#include <gtest/gtest.h>

#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/module.h"

using namespace platform;

namespace {

// Lets a character mover drop under gravity.
struct Faller final : Behaviour {
  float speed = 0;
  void fixedUpdate() override {
    auto* m = getComponent<CharacterMover>();
    // On the ground the speed is held at -1 instead of building up, which still presses the mover
    // down a little in each step.
    speed = m->isGrounded() ? -1 : speed - 9.81f * Time::deltaTime();
    m->move(vec3(0, speed * Time::deltaTime(), 0));
  }
};

class PhysicsScenario : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log::setEcho(false);
    physics::registerModule();
    registerType<Faller>();
    scenario::registerCoreCommands();
  }
  int run(const std::string& script) {
    ProcessOptions o;
    o.contentDir = PHYSICS_FIXTURES "/content";
    o.dataDir = testing::TempDir() + "/physics-scenario";
    o.headless = true;
    GameProcess p(o);
    p.start();
    scenario::Runner r(p);
    // Capture starts after p.start(), so startup output stays out of the compared text.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int rc = r.runText(script, "physics.scenario");
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return rc;
  }
  std::string out, err;
};

TEST_F(PhysicsScenario, PositionVelocityAndGroundedAreExpressionsAndRunsRepeatExactly) {
  const char* script =
      "boot 0\n"
      "expect grounded @player == false\n"
      "until grounded @player == true within 2s\n"
      // The capsule keeps its skin width (0.08) off the ground.

      "expect position @player == [6, 0.08, 0]\n"
      "run 4s\n"
      "expect velocity @crate == [0, 0, 0]\n"
      "expect :Rigidbody.sleeping == true\n"
      "dump @crate\n";
  ASSERT_EQ(run(script), 0) << err;
  // Copied because the next run() overwrites out.
  std::string first = out;
  EXPECT_NE(first.find("\"velocity\""), std::string::npos) << first;
  ASSERT_EQ(run(script), 0) << err;
  EXPECT_EQ(out, first) << "the same script gives the same crate, to the last digit";
  // Code 2, not 0: the crate can't answer a grounded query, and stderr says why.
  EXPECT_EQ(run("boot 0\nexpect velocity @player == [0, 0, 0]\nexpect grounded @crate\n"), 2);
  EXPECT_NE(err.find("has no CharacterMover"), std::string::npos) << err;
}

}  // namespace
