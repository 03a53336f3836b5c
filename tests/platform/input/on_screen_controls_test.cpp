#include <gtest/gtest.h>

#include "platform/app/scenario.h"
#include "platform/app/settings.h"
#include "platform/input/control_names.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/input/on_screen_button.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/store/store.h"
#include "platform/ui/event_system.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// A 1920×1080 overlay at its reference size, so canvas units are pixels: the stick's centre is
// at (400, 300) with a range of 100, the fire button's area is 200×200 around (1500, 300).
class OnScreenControls : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ui::registerModule();
    input::registerModule();
    Input::reset();
    ui::EventSystem::reset();
    Store::use(nullptr);
    engine->addSystem(&system, InputSystem::kOrder);
    scene_file::buildFromString(R"(
- name: Canvas
  components: [{type: Canvas, referenceResolution: [1920, 1080]}]
  children:
    - name: Stick
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [400, 300], sizeDelta: [300, 300]}
      components:
        - {type: Image}
        - {type: OnScreenJoystick, horizontalAxis: "Joystick Move X", verticalAxis: "Joystick Move Y",
           movementRange: 100, handle: "@knob:RectTransform", storePressing: true}
      children:
        - {name: Knob, id: knob, rect: {sizeDelta: [80, 80]}, components: [{type: Image, raycastTarget: false}]}
    - name: Fire
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [1500, 300], sizeDelta: [200, 200]}
      components: [{type: Image}, {type: OnScreenButton, buttonName: Fire}]
)");
    frames(1);
  }
  InputSystem system;
};

TEST_F(OnScreenControls, JoystickWritesItsAxesAndPressing) {
  EXPECT_EQ(Store::getInt("prsssing", -1), 0) << "a stick nobody holds says so";
  ui::EventSystem::pointerDown({450, 300});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0.5f);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0);
  EXPECT_EQ(Store::getInt("prsssing"), 1);

  ui::EventSystem::pointerMove({400, 100});  // twice the range straight down
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), -1) << "clamped to the unit circle";
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0);
  auto* knob = GameObject::find("/Canvas/Stick/Knob")->getComponent<ui::RectTransform>();
  EXPECT_EQ(knob->anchoredPosition, vec2(0, -100));

  // Something else resets the key while the stick is held: the stick puts it back next frame.
  Store::setInt("prsssing", 0);
  frames(1);
  EXPECT_EQ(Store::getInt("prsssing"), 1);

  ui::EventSystem::pointerUp({400, 100});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0);
  EXPECT_EQ(knob->anchoredPosition, vec2(0, 0));
  EXPECT_EQ(Store::getInt("prsssing", -1), 0);
}

TEST_F(OnScreenControls, HidingAHeldStickLetsGo) {
  ui::EventSystem::pointerDown({400, 380});
  frames(1);
  ASSERT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.8f);
  GameObject::find("/Canvas/Stick")->setActive(false);
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0);
  EXPECT_EQ(Store::getInt("prsssing", -1), 0);
}

TEST_F(OnScreenControls, TouchButtonIsANamedButton) {
  ui::EventSystem::pointerDown({1550, 350});
  frames(1);
  EXPECT_TRUE(Input::getButtonDown("Fire"));
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0) << "the press went to the button only";
  frames(1);
  EXPECT_FALSE(Input::getButtonDown("Fire"));
  EXPECT_TRUE(Input::getButton("Fire"));
  ui::EventSystem::pointerUp({1000, 1000});  // released off the button still lets go
  frames(1);
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  EXPECT_FALSE(Input::getButton("Fire"));

  ui::EventSystem::pointerDown({1500, 300});
  frames(1);
  GameObject::find("/Canvas/Fire")->setActive(false);
  frames(1);
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  ui::EventSystem::pointerUp({1500, 300});
  ui::EventSystem::pointerDown({1500, 300});
  frames(1);
  EXPECT_FALSE(Input::getButton("Fire")) << "a hidden button takes no press";
}

// Move with one thumb and fire with the other: neither finger disturbs the other's control.
TEST_F(OnScreenControls, TwoFingersHoldTheStickAndAButtonApart) {
  const ui::PointerId stickFinger = 1, fireFinger = 2;
  auto* stick = GameObject::find("/Canvas/Stick")->getComponent<OnScreenJoystick>();
  ui::EventSystem::pointerDown(stickFinger, {450, 300});
  frames(1);
  ASSERT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0.5f);

  ui::EventSystem::pointerDown(fireFinger, {1500, 300});
  ui::EventSystem::pointerMove(fireFinger, {1550, 250});
  frames(1);
  EXPECT_TRUE(Input::getButtonDown("Fire"));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0.5f) << "the fire finger moved the stick";
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0);

  ui::EventSystem::pointerMove(stickFinger, {400, 380});
  frames(1);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.8f);
  EXPECT_TRUE(Input::getButton("Fire")) << "moving the stick let go of fire";

  // A third finger landing on the held stick neither grabs nor releases it.
  ui::EventSystem::pointerDown(3, {300, 300});
  ui::EventSystem::pointerUp(3, {300, 300});
  // Nor does an up from another finger reaching the stick itself.
  stick->onPointerUp(ui::PointerEvent{.pointerId = fireFinger});
  frames(1);
  EXPECT_TRUE(stick->held());
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.8f);

  ui::EventSystem::pointerUp(fireFinger, {1550, 250});
  frames(1);
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0.8f) << "letting go of fire moved the stick";
  EXPECT_EQ(Store::getInt("prsssing"), 1);

  // Fire again, then lift the stick finger: the stick centres, fire stays held.
  ui::EventSystem::pointerDown(fireFinger, {1500, 300});
  ui::EventSystem::pointerUp(stickFinger, {400, 380});
  frames(1);
  EXPECT_FALSE(stick->held());
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move Y"), 0);
  EXPECT_EQ(Store::getInt("prsssing", -1), 0);
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_FALSE(Input::getButtonUp("Fire"));

  // A down for the fire finger without its up (a lost release) lets fire go before the stick
  // takes the new press.
  ui::EventSystem::pointerDown(fireFinger, {450, 300});
  frames(1);
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0.5f);
  EXPECT_EQ(stick->pointer(), fireFinger);
}

}  // namespace

namespace {

// The runner's side for the scenario commands: tap plays its frame out on this engine.
struct ScriptContext final : scenario::Context {
  explicit ScriptContext(Engine& e) : engine(e) {}
  void runFrames(int n) override { engine.runFrames(n); }
  void runSeconds(double) override {}
  Value evaluatePath(std::string_view) override { return {}; }
  GameObject& objectAt(std::string_view) override { throw scenario::ScriptError("no objects here"); }
  double parseSeconds(std::string_view) override { return 0.1; }
  const std::string& dataDir() const override { return dir; }
  Engine& engine;
  std::string dir;
};

TEST_F(OnScreenControls, ScriptControlNamesMustBeKnownToTheLayoutTheSceneOrTheCode) {
  ScriptContext ctx(*engine);
  auto accepted = [&](const char* command, scenario::Args args) {
    try {
      scenario::findCommand(command)->fn(ctx, args);
      return true;
    } catch (const scenario::ScriptError&) {
      return false;
    }
  };
  struct Case {
    const char* command;
    scenario::Args args;
    bool known;
  };
  const Case cases[] = {
      {"hold", {"Fire", "0.1s"}, true},             // the binding table and the scene's button
      {"hold", {"Select", "Weapon", "3", "0.1s"}, true},
      {"hold", {"Fier", "0.1s"}, false},
      {"hold", {"fire", "0.1s"}, false},            // control names keep their case
      {"axis", {"\"Joystick Move X\"", "0.5"}, true},  // the scene's stick
      {"axis", {"Joystick Move Z", "0.5"}, false},
      {"axis", {"Horizontal", "1"}, true},          // the binding table
      {"axis", {"Horizontl", "1"}, false},
      {"axis", {"Mouse X", "1"}, true},             // made by the input layer
      {"key", {"Escape"}, true},                    // bound to Pause and Back; keys ignore case
      {"key", {"left", "shift"}, true},
      {"key", {"escpae"}, false},
      {"key", {"j"}, false},
      {"hold", {"Bark", "0.1s"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(accepted(c.command, c.args), c.known) << c.command << " " << c.args[0];

  ControlNames::declare(ControlKind::Button, "Bark");
  EXPECT_TRUE(accepted("hold", {"Bark", "0.1s"})) << "declared by the code that reads it";
  Settings::set("input.bindings.Jump", "j, space");
  EXPECT_TRUE(accepted("key", {"J"})) << "bound in the settings";
  Settings::clear();

  GameObject::find("/Canvas/Stick")->setActive(false);
  EXPECT_TRUE(accepted("axis", {"Joystick Move Y", "1"})) << "a hidden control still names its axes";
  destroy(GameObject::find("/Canvas"));
  frames(1);
  EXPECT_FALSE(accepted("axis", {"Joystick Move Y", "1"})) << "gone with its scene";
  try {
    scenario::findCommand("hold")->fn(ctx, {"Fier", "1s"});
  } catch (const scenario::ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("the button 'Fier' (known now: Accelerate, Aim, Back, Bark, Brake,"), std::string::npos) << e.what();
  }
}

TEST_F(OnScreenControls, ScriptPointersAreTheMouseThatGameCodePolls) {
  ScriptContext ctx(*engine);
  auto run = [&](const char* command, scenario::Args args) { scenario::findCommand(command)->fn(ctx, args); };
  run("tap", {"700", "500"});
  EXPECT_TRUE(Input::getMouseButtonDown(0)) << "the tap's frame sees the finger down";
  EXPECT_TRUE(Input::getMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), vec2(700, 500));
  frames(1);
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FALSE(Input::getMouseButton(0));

  // A drag that starts on the fire button: the button and the mouse both see it.
  run("pointer", {"down", "1500", "300"});
  frames(1);
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  run("pointer", {"move", "1520", "300"});
  frames(1);
  EXPECT_EQ(Input::mousePosition(), vec2(1520, 300));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Mouse X"), 20 * Input::mouseSensitivity());
  run("pointer", {"up", "1520", "300"});
  frames(1);
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_TRUE(Input::getButtonUp("Fire"));

  // A second finger is an interface pointer only, as on a phone.
  run("pointer", {"down", "400", "300", "1"});
  frames(1);
  EXPECT_FALSE(Input::getMouseButton(0));
  EXPECT_TRUE(ui::EventSystem::pointerHeld(1));
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Joystick Move X"), 0) << "the stick took the second finger at its centre";
  EXPECT_EQ(Input::mousePosition(), vec2(1520, 300));
  run("pointer", {"up", "400", "300", "1"});
}

}  // namespace
