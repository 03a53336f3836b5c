/*
 * Feeds hand-made SDL events to the input translator and checks what the game and the interface
 * see of them: named buttons, axes, the mouse and the pointers. Events go in through handle, and
 * button and axis states are read after a snapshot or an engine frame, while pointer positions
 * already change as an event is handled. The later tests add a touch layout loaded from scene
 * text, so fingers act on real on-screen controls. Input, Settings and the event system are shared
 * by the whole process, so they are reset around each test.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/app/app.h"
#include "platform/app/settings.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/input/on_screen_button.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "platform/window/sdl_input.h"
#include "tests/support/engine_test.h"

using namespace platform;
using window::SdlInput;

namespace {

// Owns the translator under test and offers helpers that build one SDL event each and pass it
// straight to handle. Events start zeroed, and a helper fills in just the fields its test needs,
// so no real window, keyboard or pad takes part.
class Devices : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Settings must be empty before the translator is built, because it reads its key bindings
    // when constructed.
    Settings::clear();
    Input::reset();
    ui::EventSystem::reset();
    input = std::make_unique<SdlInput>();
    // Every expected position in these tests follows from this size: window x stays as it is and
    // window y becomes 720 - y.
    input->setWindowSize(1280, 720, 1);
  }
  void TearDown() override {
    // The translator goes first, before the shared state and the engine it was used with are
    // reset.
    input.reset();
    Input::reset();
    Settings::clear();
    EngineTest::TearDown();
  }
  void key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    input->handle(e);
  }
  void mouse(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    input->handle(e);
  }
  // Stick values span -32768 to 32767, and a trigger runs from 0 to 32767.
  void pad(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    input->handle(e);
  }
  void padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    input->handle(e);
  }
  // Fingers are told apart by touch device and finger id together. The device is fixed at 1, which
  // is why the tests ask for pointerOfFinger(1, id). Positions are fractions of the window, with y
  // counted from the top.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.tfinger.touchId = 1;
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input->handle(e);
  }
  // Closes one input frame of 1/60 s. Down and up states describe the change between two
  // snapshots, so a press and its release need a snapshot between them to be seen separately.
  void snap() { Input::snapshot(1.0 / 60); }
  std::unique_ptr<SdlInput> input;
};

TEST_F(Devices, DefaultBindingsDriveTheNamedControls) {
  struct Case {
    SDL_Keycode key;
    const char* control;
  } cases[] = {{SDLK_SPACE, "Jump"},  {SDLK_c, "Crouch"}, {SDLK_r, "Reload"},        {SDLK_g, "Throw Grenade"},
               {SDLK_e, "Use"},       {SDLK_LSHIFT, "Sprint"}, {SDLK_ESCAPE, "Pause"}, {SDLK_3, "Select Weapon 3"}};
  // Each control is released before the next key is tried, so no control can pass because of a key
  // left down.
  for (auto& c : cases) {
    key(c.key, true);
    snap();
    EXPECT_TRUE(Input::getButtonDown(c.control)) << c.control;
    key(c.key, false);
    snap();
    EXPECT_TRUE(Input::getButtonUp(c.control)) << c.control;
    EXPECT_FALSE(Input::getButton(c.control)) << c.control;
  }
  key(SDLK_SPACE, true);
  snap();
  // This asks for the key itself by name and does not go through the control bindings.
  EXPECT_TRUE(Input::getKey("space"));
}

TEST_F(Devices, MovementKeysMakeAxesAndOppositeKeysCancel) {
  key(SDLK_w, true);
  snap();
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 1);
  key(SDLK_s, true);
  snap();
  // W adds 1 and S takes 1 away, so both held give 0. Releasing W then leaves S alone, and the
  // axis goes to -1 without S being pressed again.
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 0);
  key(SDLK_w, false);
  snap();
  EXPECT_EQ(Input::getAxisRaw("Vertical"), -1);
  key(SDLK_a, true);
  key(SDLK_LEFT, true);
  key(SDLK_a, false);  // the arrow still holds it
  snap();
  EXPECT_EQ(Input::getAxisRaw("Horizontal"), -1);
}

TEST_F(Devices, MouseButtonsFireAimAndPressTheInterface) {
  mouse(SDL_BUTTON_LEFT, true, 100, 700);
  snap();
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  EXPECT_TRUE(ui::EventSystem::pointerHeld());
  // 720 - 700 = 20.
  EXPECT_EQ(ui::EventSystem::pointerPosition(), vec2(100, 20));  // y up from the bottom
  mouse(SDL_BUTTON_RIGHT, true, 100, 700);
  snap();
  EXPECT_TRUE(Input::getButton("Aim"));
  mouse(SDL_BUTTON_LEFT, false, 100, 700);
  snap();
  EXPECT_FALSE(Input::getButton("Fire"));
  EXPECT_FALSE(ui::EventSystem::pointerHeld());
  EXPECT_TRUE(Input::getButton("Aim"));
}

// A click on an interface button is the button's: the controls bound to the mouse (Fire) stay
// up, so confirming a dialog does not also fire the gun. A click anywhere else fires.
TEST_F(Devices, AClickOnAnInterfaceButtonPressesItAndFiresNothing) {
  GameObject* canvas = GameObject::create("Canvas");
  canvas->addComponent<ui::RectTransform>();
  canvas->addComponent<ui::Canvas>()->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
  GameObject* ok = GameObject::create("Ok", &canvas->transform());
  auto* rt = ok->addComponent<ui::RectTransform>();
  // Anchors and pivot sit in the bottom left corner, so the button covers x 0 to 200 and y 0 to
  // 100 from the bottom, which is 620 to 720 in window coordinates. The click at y 680 lands at 40
  // from the bottom, inside it.
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->pivot = {0, 0};
  rt->sizeDelta = {200, 100};
  ok->addComponent<ui::Image>();
  int clicks = 0;
  ok->addComponent<ui::Button>()->onClick.addListener([&] { ++clicks; });
  engine->runFrames(1);

  mouse(SDL_BUTTON_LEFT, true, 50, 680);  // on the button (y down from the top)
  snap();
  EXPECT_FALSE(Input::getButton("Fire"));
  mouse(SDL_BUTTON_LEFT, false, 50, 680);
  snap();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(Input::getButton("Fire"));

  // This point is 420 above the bottom edge, far outside the button.
  mouse(SDL_BUTTON_LEFT, true, 900, 300);  // on the world
  snap();
  EXPECT_TRUE(Input::getButton("Fire"));
  mouse(SDL_BUTTON_LEFT, false, 900, 300);
  snap();
  EXPECT_FALSE(Input::getButton("Fire"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Devices, SettingsRebindAControl) {
  log::Capture logs;
  // The list mixes a key, a mouse button and a name that means nothing. The bad entry is reported
  // and the other two still work.
  Settings::set("input.bindings.Jump", "j, Mouse 2, warp drive");
  // A new translator is needed, since the one from SetUp was built before the setting existed.
  input = std::make_unique<SdlInput>();
  EXPECT_TRUE(logs.contains("'warp drive' is not a key or mouse button"));
  key(SDLK_SPACE, true);
  snap();
  // A setting replaces the default keys of a control, so space no longer jumps.
  EXPECT_FALSE(Input::getButton("Jump"));
  key(SDLK_j, true);
  snap();
  EXPECT_TRUE(Input::getButton("Jump"));
  key(SDLK_j, false);
  // The key is released first, so the middle button alone has to hold the control.
  mouse(SDL_BUTTON_MIDDLE, true, 0, 0);
  snap();
  EXPECT_TRUE(Input::getButton("Jump"));
}

TEST_F(Devices, GamepadFillsTheNamedAxes) {
  pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  // 16384 / 32767 is just above one half, hence the small tolerance in the check.
  pad(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
  // Full upward deflection is -32768, one step further than the positive limit, and must still
  // give exactly 1 with the sign turned, as up is positive on the Vertical axis.
  pad(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // stick pushed up
  padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  padButton(SDL_CONTROLLER_BUTTON_A, true);
  snap();
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Xbox R Trigger"), 1);
  EXPECT_NEAR(Input::getAxisRaw("Xbox L Trigger"), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Vertical"), 1);
  EXPECT_EQ(Input::getAxisRaw("Xbox Dpad X"), 1);
  EXPECT_EQ(Input::getAxisRaw("Xbox Dpad Y"), -1);
  EXPECT_TRUE(Input::getButton("Jump"));
  // One pad button may drive several controls: A is bound to both Jump and Handbrake.
  EXPECT_TRUE(Input::getButton("Handbrake"));
  // Right is released before left goes down, because the two directions share one axis.
  padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  snap();
  EXPECT_EQ(Input::getAxisRaw("Xbox Dpad X"), -1);
}

TEST_F(Devices, TheFirstFingerIsThePointerUntilItLifts) {
  finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  snap();
  EXPECT_TRUE(Input::getMouseButtonDown(0));
  // 0.25 * 1280 = 320, and (1 - 0.5) * 720 = 360 from the bottom.
  EXPECT_EQ(ui::EventSystem::pointerPosition(), vec2(320, 360));
  finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger does not move the pointer
  finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f);
  EXPECT_EQ(ui::EventSystem::pointerPosition(), vec2(320, 360));
  finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
  // 0.5 * 1280 = 640, and (1 - 0.25) * 720 = 540. No snapshot is needed between the event and this
  // check.
  EXPECT_EQ(ui::EventSystem::pointerPosition(), vec2(640, 540));
  snap();
  // The finger went from x 320 to 640, and the look axis takes a tenth of the pixels moved.
  EXPECT_NEAR(Input::getAxisRaw("Mouse X"), 32, 1e-3f) << "a drag on the screen is a look (320 px)";
  finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
  snap();
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_FALSE(ui::EventSystem::pointerHeld());
}

TEST_F(Devices, LosingFocusReleasesWhatWasHeld) {
  key(SDLK_w, true);
  key(SDLK_SPACE, true);
  snap();
  // No key-up event is sent here, so focusLost alone has to let go of both keys.
  input->focusLost();
  snap();
  EXPECT_FALSE(Input::getButton("Jump"));
  EXPECT_EQ(Input::getAxisRaw("Vertical"), 0);
}

// Two thumbs on the touch layout through the real event path: each finger is its own pointer,
// the first is pointer 0 and Input's mouse, and neither disturbs the other's control.
TEST_F(Devices, EveryFingerIsItsOwnPointer) {
  // The scene text below names its components by type, so both modules must be registered before
  // it is loaded.
  ui::registerModule();
  input::registerModule();
  Store::use(nullptr);
  // The screen size matches the one given to the translator, so that pointer positions and the
  // layout use the same pixels.
  App::setScreen({1280, 720, 96});
  // The system lives on the stack while the engine holds a pointer to it, so it is removed again
  // at the end of the test.
  InputSystem system;
  engine->addSystem(&system, InputSystem::kOrder);
  // Canvas units are pixels: the stick is centred at (320, 360), fire at (960, 360).
  scene_file::buildFromString(R"(
- name: Canvas
  components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
  children:
    - name: Stick
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [320, 360], sizeDelta: [200, 200]}
      components: [{type: Image}, {type: OnScreenJoystick, movementRange: 100}]
    - name: Fire
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [960, 360], sizeDelta: [200, 200]}
      components: [{type: Image}, {type: OnScreenButton, buttonName: Fire}]
)");
  frames(1);
  auto* stick = GameObject::find("/Canvas/Stick")->getComponent<OnScreenJoystick>();
  // 50 pixels as a fraction of the width, which puts the finger at x 370. With a movementRange of
  // 100 the stick then reads 0.5.
  const float right50 = 0.25f + 50.0f / 1280;  // half the stick's range to the right

  finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  finger(SDL_FINGERDOWN, 8, 0.75f, 0.5f);
  frames(1);
  EXPECT_EQ(input->pointerOfFinger(1, 7), 0);
  EXPECT_EQ(input->pointerOfFinger(1, 8), 1);
  EXPECT_TRUE(stick->held());
  EXPECT_TRUE(Input::getButtonDown("Fire"));
  EXPECT_EQ(Input::mousePosition(), vec2(320, 360)) << "Input's mouse is the first finger";

  finger(SDL_FINGERMOTION, 7, right50, 0.5f);
  // The finger slides to (1024, 432), which is still on the fire button, as that covers x 860 to
  // 1060 and y 260 to 460.
  finger(SDL_FINGERMOTION, 8, 0.8f, 0.4f);
  frames(1);
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0.5f, 1e-4f);
  EXPECT_NEAR(Input::getAxisRaw("Vertical"), 0, 1e-4f) << "the fire finger moved the stick";
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_NEAR(Input::mousePosition().x, 370, 1e-3f);
  EXPECT_EQ(Input::getAxisRaw("Mouse X"), 0) << "the thumb's slide on the stick is no look";

  finger(SDL_FINGERUP, 8, 0.8f, 0.4f);
  frames(1);
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0.5f, 1e-4f);
  // -1 means that the finger has no pointer, here because it was lifted.
  EXPECT_EQ(input->pointerOfFinger(1, 8), -1);

  // Fire with a new finger, then lift the stick's: the stick centres, fire stays held.
  finger(SDL_FINGERDOWN, 9, 0.75f, 0.5f);
  // Finger 7 still holds pointer 0, and finger 8 gave back 1 when it lifted.
  EXPECT_EQ(input->pointerOfFinger(1, 9), 1) << "the lowest free id";
  finger(SDL_FINGERUP, 7, right50, 0.5f);
  frames(1);
  EXPECT_FALSE(stick->held());
  EXPECT_EQ(Input::getAxisRaw("Horizontal"), 0);
  // Finger 7 was pointer 0, so lifting it is also the release of Input's left mouse button.
  EXPECT_TRUE(Input::getMouseButtonUp(0));
  EXPECT_TRUE(Input::getButton("Fire"));
  EXPECT_FALSE(Input::getButtonUp("Fire"));

  // Events of a finger that was never down are dropped; losing focus lifts every finger.
  finger(SDL_FINGERMOTION, 42, 0.25f, 0.5f);
  finger(SDL_FINGERUP, 42, 0.25f, 0.5f);
  // Only finger 9, as pointer 1, is still down. The strange finger 42 has neither gained a pointer
  // nor lifted one.
  EXPECT_EQ(ui::EventSystem::heldPointers(), (std::vector<ui::PointerId>{1}));
  input->focusLost();
  frames(1);
  EXPECT_TRUE(Input::getButtonUp("Fire"));
  EXPECT_TRUE(ui::EventSystem::heldPointers().empty());
  engine->removeSystem(&system);
}

// The mouse and a finger never share pointer 0: whichever presses first keeps it.
TEST_F(Devices, TheMouseAndAFingerDoNotShareThePrimaryPointer) {
  mouse(SDL_BUTTON_LEFT, true, 100, 700);
  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  // The mouse already holds pointer 0, so the finger gets the next id and leaves the mouse
  // position alone.
  EXPECT_EQ(input->pointerOfFinger(1, 7), 1);
  EXPECT_EQ(ui::EventSystem::pointerPosition(), vec2(100, 20));
  // Both let go here, so that the finger can be the first to press in the second half.
  mouse(SDL_BUTTON_LEFT, false, 100, 700);
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);

  finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  EXPECT_EQ(input->pointerOfFinger(1, 7), 0);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 10;
  move.motion.y = 10;
  input->handle(move);
  mouse(SDL_BUTTON_LEFT, true, 10, 10);
  EXPECT_EQ(ui::EventSystem::pointerPosition(), vec2(640, 360)) << "the mouse moved the finger's pointer";
  // Releasing the mouse must not lift pointer 0 either, because the finger owns it until its own
  // release.
  mouse(SDL_BUTTON_LEFT, false, 10, 10);
  EXPECT_TRUE(ui::EventSystem::pointerHeld());
  finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  EXPECT_FALSE(ui::EventSystem::pointerHeld());
}

// Phone mode: the mouse is a finger and a held key a second one, so the touch layout plays on a
// desktop: one finger holds the stick while the mouse presses fire.
TEST_F(Devices, PhoneModeMakesTheMouseAFingerAndAHeldKeyASecondOne) {
  ui::registerModule();
  input::registerModule();
  Store::use(nullptr);
  App::setScreen({1280, 720, 96});
  InputSystem system;
  engine->addSystem(&system, InputSystem::kOrder);
  // Stick and fire button are both 200 pixels square, centred at (320, 360) and (960, 360), so the
  // two fingers have well separated targets.
  scene_file::buildFromString(R"(
- name: Canvas
  components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
  children:
    - name: Stick
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [320, 360], sizeDelta: [200, 200]}
      components: [{type: Image}, {type: OnScreenJoystick, movementRange: 100}]
    - name: Fire
      rect: {anchorMin: [0, 0], anchorMax: [0, 0], anchoredPosition: [960, 360], sizeDelta: [200, 200]}
      components: [{type: Image}, {type: OnScreenButton, buttonName: Fire}]
)");
  // Phone mode is switched on before any event is sent, so no key or button is left held from the
  // desktop bindings.
  input->setPhoneMode(true);
  frames(1);
  auto* stick = GameObject::find("/Canvas/Stick")->getComponent<OnScreenJoystick>();
  // Moves the mouse without a button. This matters for the key finger, which goes down where the
  // mouse was last seen.
  auto moveMouse = [&](int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    input->handle(e);
  };

  // x 370 is 50 pixels right of the stick's centre, half of its movementRange of 100, hence the
  // 0.5 below.
  moveMouse(370, 360);  // half the stick's range to the right (window y is from the top)
  key(SDLK_f, true);
  frames(1);
  EXPECT_TRUE(stick->held()) << "the key put a finger down where the pointer is";
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0.5f, 1e-4f);
  EXPECT_FALSE(Input::getButton("Fire")) << "no key binding fires in phone mode: f is the finger";

  mouse(SDL_BUTTON_LEFT, true, 960, 360);
  frames(1);
  EXPECT_TRUE(Input::getButton("Fire")) << "the mouse finger presses the on-screen button";
  EXPECT_TRUE(stick->held());
  moveMouse(1100, 200);  // the mouse finger drags; the key finger stays
  frames(1);
  // The key finger keeps the place where it went down. If it followed the mouse, the stick would
  // change here.
  EXPECT_NEAR(Input::getAxisRaw("Horizontal"), 0.5f, 1e-4f);
  mouse(SDL_BUTTON_RIGHT, true, 1100, 200);
  frames(1);
  EXPECT_FALSE(Input::getButton("Aim")) << "the other mouse buttons do nothing on a phone";
  mouse(SDL_BUTTON_LEFT, false, 1100, 200);
  key(SDLK_f, false);
  frames(1);
  EXPECT_FALSE(Input::getButton("Fire"));
  EXPECT_FALSE(stick->held());
  EXPECT_FLOAT_EQ(Input::getAxisRaw("Horizontal"), 0);

  // The game asks for the lock through Input, and poll is called so that the translator has its
  // chance to act on the request.
  Input::setCursorLocked(true);
  input->poll();
  EXPECT_FALSE(SDL_GetRelativeMouseMode()) << "no cursor lock on a phone";
  // The request is shared state, so it is withdrawn before the next test.
  Input::setCursorLocked(false);
}

}  // namespace
