/*
 * Drives Input from several sources and checks what a game would read on each following frame.
 * Setters take effect at the next snapshot, which the InputSystem makes when frames() advances the
 * engine, so the tests alternate between changing a control, running frames and reading. Script
 * commands reach the same state through the ScenarioInput backend that SetUp registers. The
 * expected numbers rest on a step of a sixtieth of a second per frame.
 */
#include <gtest/gtest.h>

#include "platform/app/scenario.h"
#include "platform/input/control_names.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/input/scenario_input.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class InputTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    input::registerModule();
    // Names the layout does not have, as game code that reads them declares them.
    ControlNames::declare(ControlKind::Button, "Lean Left");
    ControlNames::declare(ControlKind::Axis, "Joystick Move X");
    Input::reset();
    // ScenarioInput is a single shared instance, so the fixture registers it for the length of one
    // test and TearDown takes it out again.
    Input::addBackend(&ScenarioInput::instance());
    // The engine is given the address of a fixture member, which lets a test remove this same
    // system and add it to another engine.
    engine->addSystem(&system, InputSystem::kOrder);
  }
  void TearDown() override {
    Input::removeBackend(&ScenarioInput::instance());
    EngineTest::TearDown();
  }
  struct Seen {
    bool held, down, up;
    // The defaulted comparison lets one EXPECT_EQ check held, down and up together, so an
    // unexpected edge fails as surely as a wrong held state.
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  Seen button(const char* name) { return {Input::getButton(name), Input::getButtonDown(name), Input::getButtonUp(name)}; }
  Seen key(const char* name) { return {Input::getKey(name), Input::getKeyDown(name), Input::getKeyUp(name)}; }

  InputSystem system;
};

// The scenario runner's side, reduced to what the input commands use.
struct ScriptContext final : scenario::Context {
  void runFrames(int) override {}
  void runSeconds(double) override {}
  Value evaluatePath(std::string_view) override { return {}; }
  GameObject& objectAt(std::string_view) override { throw scenario::ScriptError("no objects here"); }
  // Accepts a number with or without a trailing s, so "0.5s" gives 0.5. Text that does not start
  // with a number makes std::stod throw a standard exception, not a ScriptError.
  double parseSeconds(std::string_view text) override {
    std::string t(text);
    if (!t.empty() && t.back() == 's') t.pop_back();
    return std::stod(t);
  }
  const std::string& dataDir() const override { return dir; }
  std::string dir;
};

// Calls the command's function directly and runs no frame, so its effect shows only after the
// caller's frames(). The context dies when this returns, so a hold that lasts over later frames
// cannot depend on it. A failed ASSERT leaves only this helper, not the calling test.
void run(const char* command, scenario::Args args) {
  ScriptContext ctx;
  const scenario::CommandEntry* c = scenario::findCommand(command);
  ASSERT_NE(c, nullptr) << command;
  c->fn(ctx, args);
}

TEST_F(InputTest, PressAndReleaseEachShowOnExactlyOneFrame) {
  Input::setButton("Fire", true, InputSource::OnScreen);
  EXPECT_EQ(button("Fire"), (Seen{false, false, false})) << "nothing shows before the next snapshot";
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{true, true, false}));
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{true, false, false}));
  Input::setButton("Fire", false, InputSource::OnScreen);
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{false, false, true}));
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{false, false, false}));

  // A tap that starts and ends between two frames is still seen, once.
  Input::setButton("Jump", true, InputSource::Touch);
  // Both edges fall between two snapshots, so the next one reports down and up together while held
  // is already false.
  Input::setButton("Jump", false, InputSource::Touch);
  frames(1);
  EXPECT_EQ(button("Jump"), (Seen{false, true, true}));
  frames(1);
  EXPECT_EQ(button("Jump"), (Seen{false, false, false}));
}

TEST_F(InputTest, SourcesSharingAButtonHoldItUntilTheLastLetsGo) {
  Input::setButton("Fire", true, InputSource::Keyboard);
  frames(1);
  // The button is already held, so a second source joining in gives no second down edge.
  Input::setButton("Fire", true, InputSource::OnScreen);
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{true, false, false}));
  Input::setButton("Fire", false, InputSource::Keyboard);
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{true, false, false}));
  // The keyboard let go earlier, which leaves the on-screen source as the last holder, and
  // dropping all it holds produces the single up edge.
  Input::releaseAll(InputSource::OnScreen);
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{false, false, true}));
}

TEST_F(InputTest, AxesPassAnalogValuesAndEaseDigitalOnes) {
  Input::setAxis("Horizontal", 0.6f, InputSource::OnScreen);
  // The two sources are not added together: the result is 0.6, not 0.4.
  Input::setAxis("Horizontal", -0.2f, InputSource::Gamepad);
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0.6f) << "the larger push wins";
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.6f) << "analog values are not smoothed";
  frames(5);
  EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.6f) << "an axis keeps its value until changed";

  // A key bound to an axis: 3 units a second towards the push, a snap to 0 on reversal.
  Input::setAxis("Vertical", 1, InputSource::Keyboard, false);
  // Ten frames at 3 units a second are 10 / 60 * 3 = 0.5, while the raw value jumps to 1 at once.
  // Ten more frames complete the rise.
  frames(10);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), 1);
  EXPECT_NEAR(Input::getAxis("Vertical"), 0.5f, 1e-5);
  frames(10);
  EXPECT_FLOAT_EQ(Input::getAxis("Vertical"), 1);
  Input::setAxis("Vertical", -1, InputSource::Keyboard, false);
  frames(1);
  // The smoothed value was 1. The reversal drops it to 0 and the same frame then takes one step of
  // 3 / 60 = 0.05 towards -1. Without the snap it would still read 0.95.
  EXPECT_NEAR(Input::getAxis("Vertical"), -0.05f, 1e-5);
  Input::setAxis("Vertical", 0, InputSource::Keyboard, false);
  frames(1);
  EXPECT_NEAR(Input::getAxis("Vertical"), 0, 1e-5);
  EXPECT_FLOAT_EQ(Input::getAxis("Unknown"), 0);
}

TEST_F(InputTest, PointerMovementIsTheMouseAxesForOneFrame) {
  Input::setPointerPosition({100, 100});
  frames(1);
  EXPECT_EQ(Input::mousePosition(), vec2(100, 100));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 0) << "the first position is not a movement";
  Input::setPointerPosition({130, 90});
  // Relative motion adds to the change in position: 30 + 10 = 40 pixels across gives 4.0, a tenth
  // of a unit per pixel. The vertical change of -10 gives -1.0 in the same way.
  Input::addPointerMotion({10, 0});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 4.0f);
  EXPECT_FLOAT_EQ(Input::getAxis("Mouse Y"), -1.0f);
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 0);

  Input::setMouseButton(0, true, InputSource::Touch);
  frames(1);
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(Input::getMouseButton(0));
  EXPECT_FALSE(Input::getMouseButton(1));
  EXPECT_FALSE(Input::getMouseButton(7));

  Input::setCursorLocked(true);
  EXPECT_TRUE(Input::cursorLocked());
  EXPECT_FALSE(Input::cursorVisible());
}

TEST_F(InputTest, KeysIgnoreCase) {
  Input::setKey("Escape", true, InputSource::Keyboard);
  frames(1);
  EXPECT_EQ(key("escape"), (Seen{true, true, false}));
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_FALSE(Input::getKey("space"));
}

TEST_F(InputTest, ScriptHoldLastsItsDurationInRealTime) {
  Time::setTimeScale(0);  // a paused game still takes the hold
  run("hold", {"Lean", "Left", "0.5s"});
  int held = 0, downs = 0, ups = 0;
  // Half a second is 30 frames. The loop runs for 40 so that the up edge after the hold is counted
  // too, and a repeated edge would show in the totals.
  for (int i = 0; i < 40; ++i) {
    frames(1);
    held += Input::getButton("Lean Left");
    downs += Input::getButtonDown("Lean Left");
    ups += Input::getButtonUp("Lean Left");
  }
  EXPECT_EQ(held, 30);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);

  run("hold", {"\"Fire\"", "0s"});
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{true, true, false})) << "a zero hold is a one-frame press";
  frames(1);
  EXPECT_EQ(button("Fire"), (Seen{false, false, true}));
}

TEST_F(InputTest, ScriptKeyIsOneFrameAndAxisStaysUntilChanged) {
  run("key", {"space"});
  frames(1);
  EXPECT_EQ(key("space"), (Seen{true, true, false}));
  frames(1);
  EXPECT_EQ(key("space"), (Seen{false, false, true}));

  run("axis", {"\"Joystick Move X\"", "-0.75"});
  frames(3);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), -0.75f);
  // An unquoted name may be spread over several arguments: the last one is the value and those
  // before it are joined with spaces, which names the same axis as the quoted form above.
  run("axis", {"Joystick", "Move", "X", "0"});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0);
}

TEST_F(InputTest, MalformedScriptLinesAreScriptErrors) {
  EXPECT_THROW(run("axis", {"Vertical", "fast"}), scenario::ScriptError);
  // The standard float conversions accept "nan", so a successful parse alone is not enough to let
  // a value through.
  EXPECT_THROW(run("axis", {"Vertical", "nan"}), scenario::ScriptError);
  EXPECT_THROW(run("axis", {"Vertical"}), scenario::ScriptError);
  EXPECT_THROW(run("hold", {"Fire"}), scenario::ScriptError);
  EXPECT_THROW(run("key", {}), scenario::ScriptError);
}

TEST_F(InputTest, EngineTeardownForgetsHeldControls) {
  // Ten seconds would be 600 frames, so the hold is still running when the engine goes, and only
  // the teardown can end it.
  run("hold", {"Fire", "10s"});
  Input::setAxis("Vertical", 1, InputSource::Scenario);
  frames(1);
  ASSERT_TRUE(Input::getButton("Fire"));
  // The system is taken out before its engine is destroyed, then the same object joins the new
  // one. The released controls therefore do not come from having a fresh InputSystem.
  engine->removeSystem(&system);
  engine.reset();  // a scenario restart
  engine = std::make_unique<Engine>();
  engine->addSystem(&system, InputSystem::kOrder);
  frames(1);
  EXPECT_FALSE(Input::getButton("Fire"));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), 0);
}

}  // namespace
