// The bot's wishes as a person's device events, and those events back through the real input
// path (SDL's event queue into SdlInput and the on-screen controls) to the same snapshot.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fmt/format.h"
#include "game/autoplay/device_translator.h"
#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/input/pointer_feed.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/event_system.h"
#include "platform/ui/module.h"
#include "platform/window/sdl_device_events.h"
#include "platform/window/sdl_input.h"
#include "tests/support/engine_test.h"

using namespace platform;
using game::autoplay::DeviceTranslator;
using game::autoplay::Via;

namespace {

const char* padAxisName(PadAxis a) {
  const char* names[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
  return names[static_cast<int>(a)];
}
const char* padButtonName(PadButton b) {
  const char* names[] = {"A", "B", "X", "Y", "Back", "Start", "LeftStick", "RightStick", "LeftShoulder", "RightShoulder",
                         "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
  return names[static_cast<int>(b)];
}

// Writes every event down as a line.
class Recorded final : public DeviceEvents {
 public:
  std::vector<std::string> lines;
  void key(const std::string& name, bool down) override { lines.push_back(fmt::format("key {} {}", name, down ? "down" : "up")); }
  void mouseMotion(vec2 d) override { lines.push_back(fmt::format("mouse by {:g},{:g}", d.x, d.y)); }
  void mouseButton(int b, bool down, std::optional<vec2> at) override {
    lines.push_back(at ? fmt::format("mouse {} {} at {:g},{:g}", b, down ? "down" : "up", at->x, at->y)
                       : fmt::format("mouse {} {}", b, down ? "down" : "up"));
  }
  void finger(Finger what, int id, vec2 at) override {
    lines.push_back(fmt::format("finger {} {} at {:g},{:g}", id, what == Finger::Down ? "down" : what == Finger::Up ? "up" : "to", at.x, at.y));
  }
  void padAxis(PadAxis a, float v) override { lines.push_back(fmt::format("pad {} {:g}", padAxisName(a), v)); }
  void padButton(PadButton b, bool down) override { lines.push_back(fmt::format("pad {} {}", padButtonName(b), down ? "down" : "up")); }
};

class DeviceMode : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Settings::clear();
    Input::reset();
    ui::EventSystem::reset();
    App::setScreen({1280, 720, 96});
    Input::holdAside(InputSource::Code, true);
  }
  void TearDown() override {
    Input::holdAside(InputSource::Code, false);
    Input::reset();
    Settings::clear();
    EngineTest::TearDown();
  }
  // A frame of the bot: it lets go of everything, then asks for what `wish` says, as a pilot does.
  static void wish(std::initializer_list<std::pair<const char*, float>> axes, std::initializer_list<const char*> buttons = {}) {
    Input::releaseAll(InputSource::Code);
    for (auto& [name, v] : axes) Input::setAxis(name, v, InputSource::Code);
    for (const char* b : buttons) Input::setButton(b, true, InputSource::Code);
  }
};

// What one frame's wish sends, per device: the translator's whole mapping, case by case.
TEST_F(DeviceMode, EachDeviceSendsTheEventsAPersonWouldForTheSameWish) {
  struct Case {
    Via via;
    std::vector<std::pair<const char*, float>> axes;
    std::vector<const char*> buttons;
    double at;  // real seconds: where in its pulse an analog key is
    std::vector<std::string> sent;
  } cases[] = {
      {Via::Keys, {{"Vertical", 1}}, {}, 0.0, {"key w down"}},
      {Via::Keys, {{"Vertical", -1}, {"Horizontal", 1}}, {}, 0.0, {"key d down", "key s down"}},
      // An analog push is a pulse: on for the first 30 % of each fifth of a second, then off.
      {Via::Keys, {{"Horizontal", -0.3f}}, {}, 0.02, {"key a down"}},
      {Via::Keys, {{"Horizontal", -0.3f}}, {}, 0.1, {}},
      {Via::Keys, {{"Mouse X", 2.5f}, {"Mouse Y", -1}}, {}, 0.0, {"mouse by 25,-10"}},
      {Via::Keys, {}, {"Fire", "Brake"}, 0.0, {"key s down", "mouse 0 down"}},
      {Via::Pad, {{"Horizontal", 0.5f}, {"Vertical", -1}, {"Mouse X", 3}}, {}, 0.0,
       {"pad LeftX 0.5", "pad LeftY -1", "pad RightX 1", "pad RightY 0", "pad LeftTrigger 0", "pad RightTrigger 0"}},
      {Via::Pad, {}, {"Fire", "Jump", "Pause"}, 0.0,
       {"pad LeftX 0", "pad LeftY 0", "pad RightX 0", "pad RightY 0", "pad LeftTrigger 0", "pad RightTrigger 1", "pad A down",
        "pad Start down"}},
  };
  for (const Case& c : cases) {
    Recorded out;
    DeviceTranslator t(c.via, out);
    Input::releaseAll(InputSource::Code);
    for (auto& [name, v] : c.axes) Input::setAxis(name, v, InputSource::Code);
    for (const char* b : c.buttons) Input::setButton(b, true, InputSource::Code);
    t.send(Input::heldAside(), c.at);
    EXPECT_EQ(out.lines, c.sent) << toString(c.via) << " case " << (&c - cases);
  }

  // Held stays held without repeats; let go, it goes up; a tap is a click there, the gun let go.
  Recorded out;
  DeviceTranslator keys(Via::Keys, out);
  wish({{"Vertical", 1}}, {"Fire"});
  keys.send(Input::heldAside(), 0);
  keys.send(Input::heldAside(), 0.02);
  wish({});
  PointerFeed::down(7, vec2(100, 200), InputSource::Code);
  keys.send(Input::heldAside(), 0.04);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"key w down", "mouse 0 down", "key w up", "mouse 0 up", "mouse 0 down at 100,200"}));
  EXPECT_TRUE(Input::heldAside().pointers.empty()) << "the tap was taken";
}

TEST_F(DeviceMode, AKeyPulsesForTheShareOfTheTimeTheStickIsPushed) {
  struct Case {
    float value;
    int expectOn;  // per cent of the frames at 60 a second, either way
    int way;
  } cases[] = {{0, 0, 0}, {0.01f, 0, 0}, {1, 100, 1}, {-1, 100, -1}, {0.5f, 50, 1}, {-0.3f, 30, -1}, {0.85f, 85, 1}};
  for (const Case& c : cases) {
    int on = 0, way = 0;
    for (int f = 0; f < 600; ++f) {
      const int p = DeviceTranslator::pulse(c.value, f / 60.0);
      if (p != 0) {
        ++on;
        way = p;
      }
    }
    // Within a frame of each pulse (twelve frames a pulse at 60 a second).
    EXPECT_NEAR(on / 6.0, c.expectOn, 100.0 / 12) << c.value;
    EXPECT_EQ(way, c.way) << c.value;
  }
}

// The events go onto SDL's queue and come back through SdlInput, as in a window.
class DevicePath : public DeviceMode {
 protected:
  void SetUp() override {
    DeviceMode::SetUp();
    input = std::make_unique<window::SdlInput>();
    input->setWindowSize(1280, 720, 1);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    events.reset();
    pump();
    input.reset();
    DeviceMode::TearDown();
  }
  void pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (input) input->handle(e);
  }
  // One frame: the bot's wish goes out, the queue is pumped, the snapshot taken.
  void frame(DeviceTranslator& t, double at) {
    t.send(Input::heldAside(), at);
    pump();
    Input::snapshot(1.0 / 60);
  }
  std::unique_ptr<window::SdlInput> input;
  std::unique_ptr<window::SdlDeviceEvents> events = std::make_unique<window::SdlDeviceEvents>();
};

TEST_F(DevicePath, KeysAndTheMouseReadBackAsTheWish) {
  DeviceTranslator t(Via::Keys, *events);
  wish({{"Vertical", 1}, {"Mouse X", 2.5f}, {"Mouse Y", -1.2f}}, {"Fire", "Jump"});
  Input::snapshot(1.0 / 60);
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 0) << "the wish is held aside, not fed";
  EXPECT_FALSE(Input::getButton("Fire"));
  frame(t, 0);
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 1);
  EXPECT_NEAR(Input::getAxisRaw("Mouse X"), 2.5f, 1e-4f);
  EXPECT_NEAR(Input::getAxisRaw("Mouse Y"), -1.2f, 1e-4f);
  EXPECT_TRUE(Input::getButtonDown("Fire"));
  EXPECT_TRUE(Input::getButtonDown("Jump"));
  EXPECT_TRUE(Input::getKey("space"));

  // Half a stick is a key held about half the time.
  int held = 0;
  for (int f = 0; f < 60; ++f) {
    wish({{"Horizontal", -0.5f}});
    frame(t, 1 + f / 60.0);
    if (Input::getAxisRaw("Horizontal") < 0) ++held;
    EXPECT_GE(Input::getAxisRaw("Horizontal"), -1);
  }
  EXPECT_NEAR(held, 30, 4);
  EXPECT_FALSE(Input::getButton("Fire")) << "let go with the wish";
}

TEST_F(DevicePath, AVirtualGamepadReadsBackAsTheWish) {
  DeviceTranslator t(Via::Pad, *events);
  // The first frame (the boot screen's, in a run) attaches the pad at rest; SdlInput opens it
  // when SDL reports it.
  wish({});
  frame(t, 0);
  ASSERT_TRUE(events->padAttached());
  ASSERT_EQ(input->gamepadCount(), 1);
  wish({{"Horizontal", 0.5f}, {"Vertical", -1}, {"Mouse X", 0.25f}}, {"Fire", "Jump"});
  frame(t, 0.1);
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0.5f, 1e-3f);
  EXPECT_NEAR(Input::getAxisRaw("Vertical"), -1, 1e-3f);
  EXPECT_NEAR(Input::getAxisRaw("Mouse X"), 0.25f, 1e-3f);
  EXPECT_NEAR(Input::getAxisRaw("Xbox R Trigger"), 1, 1e-3f);
  EXPECT_NEAR(Input::getAxisRaw("Xbox L Trigger"), 0, 1e-3f);
  EXPECT_TRUE(Input::getButton("Jump"));
  wish({});
  frame(t, 0.2);
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0, 1e-3f);
  EXPECT_NEAR(Input::getAxisRaw("Xbox R Trigger"), 0, 1e-3f);
  EXPECT_FALSE(Input::getButton("Jump"));
}

TEST_F(DevicePath, FingersOnTheOnScreenControlsReadBackAsTheWish) {
  ui::registerModule();
  input::registerModule();
  Store::use(nullptr);
  InputSystem system;
  engine->addSystem(&system, InputSystem::kOrder);
  // Canvas units are pixels. A floating move stick on the left, the look pad on the right, fire
  // and a car's steering arrows.
  scene_file::buildFromString(R"(
- name: Canvas
  components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
  children:
    - name: Look
      rect: {anchorMin: [0.5, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
      components: [{type: Image}, {type: OnScreenJoystick, horizontalAxis: Joystick Look X, verticalAxis: Joystick Look Y, movementRange: 140, floating: true, storePressing: false}]
    - name: Stick
      rect: {anchorMin: [0, 0], anchorMax: [0.5, 1], sizeDelta: [0, 0]}
      components: [{type: Image}, {type: OnScreenJoystick, movementRange: 100, floating: true, base: '/Canvas/Stick/Ring:RectTransform'}]
      children:
        - name: Ring
          rect: {anchoredPosition: [-100, -100], sizeDelta: [200, 200]}
          components: [{type: Image, raycastTarget: false}]
    - name: Fire
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [1100, 200], sizeDelta: [120, 120]}
      components: [{type: Image}, {type: OnScreenButton, buttonName: Fire}]
    - name: Right
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [1100, 500], sizeDelta: [120, 120]}
      components: [{type: Image}, {type: OnScreenButton, buttonName: Steer Right}]
)");
  frames(1);
  DeviceTranslator t(Via::Touch, *events);
  auto step = [&](double at) {
    t.send(Input::heldAside(), at);
    pump();
    frames(1);
  };
  wish({{"Horizontal", 0.5f}, {"Vertical", -0.25f}, {"Mouse X", 0.6f}}, {"Fire"});
  step(0);
  auto* stick = GameObject::find("/Canvas/Stick")->getComponent<OnScreenJoystick>();
  EXPECT_TRUE(stick->held());
  EXPECT_EQ(stick->centre(), vec2(220, 260)) << "the thumb lands on the ring";
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0.5f, 2e-3f);
  EXPECT_NEAR(Input::getAxisRaw("Vertical"), -0.25f, 2e-3f);
  EXPECT_TRUE(Input::getButton("Fire"));
  // The look pad through the shooter's dead zone reads back as the wished look.
  const float look = Input::getAxisRaw("Joystick Look X");
  EXPECT_NEAR((look - DeviceTranslator::kLookDeadZone) / (1 - DeviceTranslator::kLookDeadZone), 0.6f, 3e-3f);

  // The stick slides with the wish; fire let go.
  wish({{"Horizontal", -1}});
  step(0.02);
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), -1, 2e-3f);
  EXPECT_FALSE(Input::getButton("Fire"));
  EXPECT_NEAR(Input::getAxisRaw("Joystick Look X"), 0, 1e-6f);

  // Steering with no stick for it is the arrow, pulsed; nothing wished lifts every finger.
  engine->removeSystem(&system);
  GameObject::find("/Canvas/Stick")->setActive(false);
  engine->addSystem(&system, InputSystem::kOrder);
  wish({{"Horizontal", 1}});
  step(0.04);
  EXPECT_TRUE(Input::getButton("Steer Right"));
  wish({});
  step(0.06);
  EXPECT_FALSE(Input::getButton("Steer Right"));
  EXPECT_TRUE(ui::EventSystem::heldPointers().empty());
  engine->removeSystem(&system);
}

}  // namespace
