/*
 * Translates SDL events into named controls, axes and pointer state in Input, and into pointer
 * presses for the interface. handle() is the entry for events: keys and mouse buttons go through
 * the bindings read at construction, fingers through fingerEvent(), and gamepad input through a
 * fixed mapping. Held keys, buttons and fingers are tracked here, so a control with several
 * bindings is released only when the last one is. setWindowSize() supplies the numbers behind the
 * coordinate conversions, and poll() applies the cursor lock that decides how mouse motion is
 * read.
 */
#include "platform/window/sdl_input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/app/settings.h"
#include "platform/core/log.h"
#include "platform/input/control_names.h"
#include "platform/input/on_screen_button.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/core/game_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

namespace platform::window {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Axes are driven by keys alone, so mouse buttons named in an axis binding are parsed and then
// dropped.
std::vector<std::string> splitKeys(const std::string& control, const std::string& text) {
  ButtonBinding b = parseBinding(control, text);
  return b.keys;
}

}  // namespace

// Reads a comma-separated list: "Space, mouse 0, foo" gives the key "space", mouse button 0 and a
// warning about foo. Names are lowered because handle() lowers the names it gets from SDL before
// they are compared.
ButtonBinding parseBinding(const std::string& control, const std::string& text) {
  ButtonBinding b;
  b.control = control;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = lower(trim(item));
    if (item.empty()) continue;
    if (item.rfind("mouse ", 0) == 0) {
      std::string n = trim(item.substr(6));
      // Another number, as in "mouse 3", skips the key lookup and ends at the warning below.
      if (n == "0" || n == "1" || n == "2") {
        b.mouseButtons.push_back(n[0] - '0');
        continue;
      }
    } else if (SDL_GetKeyFromName(item.c_str()) != SDLK_UNKNOWN) {
      b.keys.push_back(item);
      continue;
    }
    log::warnf("input binding for {}: '{}' is not a key or mouse button", control, item);
  }
  return b;
}

// A setting named input.bindings. plus the control replaces the layout's default binding for it.
std::vector<ButtonBinding> buttonBindings() {
  std::vector<ButtonBinding> out;
  for (const ButtonLayout& d : buttonLayout())
    out.push_back(parseBinding(d.control, Settings::getString(std::string("input.bindings.") + d.control, d.binding)));
  return out;
}

std::vector<AxisBinding> axisBindings() {
  std::vector<AxisBinding> out;
  for (const AxisLayout& a : axisLayout()) {
    // Each direction has its own setting, with .negative or .positive after the axis name.
    std::string key = std::string("input.bindings.") + a.axis;
    out.push_back({a.axis, splitKeys(a.axis, Settings::getString(key + ".negative", a.negative)),
                   splitKeys(a.axis, Settings::getString(key + ".positive", a.positive))});
  }
  return out;
}

SdlInput::SdlInput() : buttons_(buttonBindings()), axes_(axisBindings()) {
  // Fingers are handled here; SDL's mouse events made from touches would count them twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) log::warnf("gamepads are not available: {}", SDL_GetError());
  // Takes up pads that are already plugged in. SDL may announce them again as added, which
  // openPad() recognises.
  for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
}

// The pads are closed while the subsystem that owns them is still running.
SdlInput::~SdlInput() {
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Sizes are kept at 1 or more because desktopFinger() divides by them.
void SdlInput::setWindowSize(int width, int height, float pixelScale) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  pixelScale_ = pixelScale > 0 ? pixelScale : 1;
}

// Flips y and scales to pixels: in a window 720 units high at scale 2, (100, 20) becomes (200,
// 1400).
vec2 SdlInput::toScreen(float x, float y) const {
  return {x * pixelScale_, (static_cast<float>(height_) - y) * pixelScale_};
}

// Takes a device index, which can change, and files the pad under its instance id, which stays the
// same while it is connected.
void SdlInput::openPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) return;
  int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (pads_.count(id)) {
    // SDL counts opens of the same pad, so this gives back the extra one and leaves the stored
    // handle open.
    SDL_GameControllerClose(pad);
    return;
  }
  pads_[id] = pad;
  log::infof("gamepad connected: {}", SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "unnamed");
}

// A control is held while any of its keys is. Bound to "w" and "up", it stays down when w is let
// go with up still pressed, so the held set has to be updated before the bindings are looked at.
void SdlInput::key(const std::string& name, bool down) {
  if (down) keysHeld_.insert(name);
  else keysHeld_.erase(name);
  Input::setKey(name, down, InputSource::Keyboard);
  for (const ButtonBinding& b : buttons_) {
    if (std::find(b.keys.begin(), b.keys.end(), name) == b.keys.end()) continue;
    bool held = std::any_of(b.keys.begin(), b.keys.end(), [&](const std::string& k) { return keysHeld_.count(k) > 0; });
    Input::setButton(b.control, held, InputSource::Keyboard);
  }
  refreshAxes();
}

// With `bound` false the raw button state is still reported, but the controls bound to the button
// are left alone. handle() uses this for clicks that landed on the interface.
void SdlInput::mouseButton(int button, bool down, bool bound) {
  if (down && bound) mouseHeld_.insert(button);
  else mouseHeld_.erase(button);
  Input::setMouseButton(button, down, InputSource::Mouse);
  if (!bound) return;
  for (const ButtonBinding& b : buttons_) {
    if (std::find(b.mouseButtons.begin(), b.mouseButtons.end(), button) == b.mouseButtons.end()) continue;
    bool held = std::any_of(b.mouseButtons.begin(), b.mouseButtons.end(), [&](int m) { return mouseHeld_.count(m) > 0; });
    Input::setButton(b.control, held, InputSource::Mouse);
  }
}

// Opposite keys cancel: with both directions held the axis is 1 - 1 = 0.
void SdlInput::refreshAxes() {
  auto any = [&](const std::vector<std::string>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return keysHeld_.count(k) > 0; });
  };
  for (const AxisBinding& a : axes_)
    Input::setAxis(a.axis, (any(a.positive) ? 1.0f : 0.0f) - (any(a.negative) ? 1.0f : 0.0f), InputSource::Keyboard, false);
}

namespace {
// The touch device id phone mode gives the desktop's mouse and key fingers (SDL's own are
// positive or the mouse-touch id).
constexpr int64_t kDesktopTouch = -1000;
}  // namespace

// The second finger's key is read from the settings on each call and lowered to match the names
// compared in handle().
void SdlInput::setPhoneMode(bool on) {
  phone_ = on;
  secondFingerKey_ = lower(Settings::getString("input.touch.second_finger", "f"));
}

void SdlInput::desktopFinger(unsigned type, int64_t finger, vec2 windowAt) {
  SDL_Event f{};
  f.type = type;
  f.tfinger.touchId = kDesktopTouch;
  f.tfinger.fingerId = finger;
  f.tfinger.x = windowAt.x / static_cast<float>(width_);
  f.tfinger.y = windowAt.y / static_cast<float>(height_);
  fingerEvent(f);
}

// True means the event was dealt with here, which includes those deliberately ignored. In phone
// mode the mouse and one key become fingers first; what that switch does not take goes on to the
// ordinary handling below.
bool SdlInput::handle(const SDL_Event& e) {
  if (phone_) {
    switch (e.type) {
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        mouseAt_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        if (mouseFinger_) desktopFinger(SDL_FINGERMOTION, 0, mouseAt_);
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL's own mouse events made from touches, and buttons other than the left, are swallowed
        // in phone mode.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        mouseAt_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Drops a repeated press, and a release whose press was never passed on as a finger.
        if (down == mouseFinger_) return true;
        mouseFinger_ = down;
        desktopFinger(down ? SDL_FINGERDOWN : SDL_FINGERUP, 0, mouseAt_);
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Other keys leave this switch and act as normal keys.
        if (lower(SDL_GetKeyName(e.key.keysym.sym)) != secondFingerKey_) break;
        bool down = e.type == SDL_KEYDOWN;
        if (e.key.repeat || down == keyFinger_) return true;
        keyFinger_ = down;
        // The second finger goes down where the mouse is and then stays put, since mouse motion
        // moves finger 0 alone. Holding the key while dragging therefore gives two separate
        // touches.
        desktopFinger(down ? SDL_FINGERDOWN : SDL_FINGERUP, 1, mouseAt_);
        return true;
      }
      default: break;
    }
  }
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The control is already down, so the system's key repeat adds nothing.
      if (e.key.repeat) return true;
      std::string name = lower(SDL_GetKeyName(e.key.keysym.sym));
      if (name.empty()) return true;
      key(name, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      if (locked_) {
        // A locked cursor has no useful position, so the relative motion is used, turned to y up
        // and scaled to pixels.
        Input::addPointerMotion({static_cast<float>(e.motion.xrel) * pixelScale_, -static_cast<float>(e.motion.yrel) * pixelScale_});
      } else if (!fingerOnPrimary()) {
        vec2 at = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        Input::setPointerPosition(at);
        ui::EventSystem::pointerMove(ui::kPrimaryPointer, at);
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      // Maps to 0 left, 1 right, 2 middle; extra buttons become -1 and are ignored.
      int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button < 0) return true;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // While a finger is pointer 0 the mouse leaves the interface to it.
      if (!locked_ && !fingerOnPrimary()) {
        vec2 at = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        Input::setPointerPosition(at);
        // The primary button is the interface's pointer, as a finger is on the phone.
        if (button == 0) {
          if (down) {
            ui::EventSystem::pointerDown(ui::kPrimaryPointer, at);
            // Asked after pointerDown(), which settles what was hit. A press on something
            // selectable belongs to the interface and must not also trigger the controls bound to
            // the left button.
            GameObject* pressed = ui::EventSystem::pressedObject(ui::kPrimaryPointer);
            clickOnInterface_ = pressed && pressed->getComponent<ui::Selectable>();
          } else if (mousePressing_) {
            // Sent only if the press went out as a pointer down, so a press made while the cursor
            // was locked causes no stray release.
            ui::EventSystem::pointerUp(ui::kPrimaryPointer, at);
          }
          mousePressing_ = down;
        }
      }
      mouseButton(button, down, !(button == 0 && clickOnInterface_));
      // Cleared after the release has gone through mouseButton(), so that a click's press and
      // release are treated alike.
      if (button == 0 && !down) clickOnInterface_ = false;
      return true;
    }
    case SDL_MOUSEWHEEL: Input::addScroll(static_cast<float>(e.wheel.y)); return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: fingerEvent(e); return true;
    case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); return true;
    // Here `which` is the instance id used as the key of pads_, whereas for an added pad it is a
    // device index.
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // The pads share one input source, so held gamepad input is let go when the last of them
        // leaves, not while another may be in use.
        if (pads_.empty()) Input::releaseAll(InputSource::Gamepad);
        log::info("gamepad disconnected");
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      // The lowest raw value, -32768, divides to slightly below -1.
      v = std::clamp(v, -1.0f, 1.0f);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: Input::setAxis("Horizontal", v, InputSource::Gamepad); break;
        case SDL_CONTROLLER_AXIS_LEFTY: Input::setAxis("Vertical", -v, InputSource::Gamepad); break;  // stick up is forward
        case SDL_CONTROLLER_AXIS_RIGHTX: Input::setAxis("Mouse X", v, InputSource::Gamepad); break;
        case SDL_CONTROLLER_AXIS_RIGHTY: Input::setAxis("Mouse Y", -v, InputSource::Gamepad); break;
        // The triggers also drive the on-foot character's "Aim" and "Fire1" axes.
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          Input::setAxis("Xbox L Trigger", std::max(0.0f, v), InputSource::Gamepad);
          Input::setAxis("Aim", std::max(0.0f, v), InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          Input::setAxis("Xbox R Trigger", std::max(0.0f, v), InputSource::Gamepad);
          Input::setAxis("Fire1", std::max(0.0f, v), InputSource::Gamepad);
          break;
        default: break;
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // Buttons of any kind enter the set, but only the four directions are looked up in it.
      if (down) dpad_.insert(e.cbutton.button);
      else dpad_.erase(e.cbutton.button);
      auto held = [&](SDL_GameControllerButton b) { return dpad_.count(b) > 0; };
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:  // on foot a jump, at the wheel the hand brake
          Input::setButton("Jump", down, InputSource::Gamepad);
          Input::setButton("Handbrake", down, InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_B: Input::setButton("Crouch", down, InputSource::Gamepad); break;
        case SDL_CONTROLLER_BUTTON_X: Input::setButton("Reload", down, InputSource::Gamepad); break;
        case SDL_CONTROLLER_BUTTON_Y:  // in a level the door and the vehicle, on the range the holster
          Input::setButton("Use", down, InputSource::Gamepad);
          Input::setButton("Inventory", down, InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
          Input::setButton("Throw Grenade", down, InputSource::Gamepad);
          Input::setButton("ThrowGrenade", down, InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: Input::setButton("Select Next Weapon", down, InputSource::Gamepad); break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
          Input::setButton("Sprint", down, InputSource::Gamepad);
          Input::setButton("Fire2", down, InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
          Input::setButton("Melee Attack", down, InputSource::Gamepad);
          Input::setButton("Melee", down, InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_START:
          Input::setButton("Pause", down, InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_BACK: Input::setButton("Back", down, InputSource::Gamepad); break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          // Worked out from both directions, so releasing left while right is held gives 1 rather
          // than 0.
          Input::setAxis("Xbox Dpad X",
                         (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? 1.0f : 0.0f) - (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? 1.0f : 0.0f),
                         InputSource::Gamepad);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          Input::setAxis("Xbox Dpad Y",
                         (held(SDL_CONTROLLER_BUTTON_DPAD_UP) ? 1.0f : 0.0f) - (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? 1.0f : 0.0f),
                         InputSource::Gamepad);
          break;
        default: break;
      }
      return true;
    }
    default: return false;
  }
}

bool SdlInput::fingerOnPrimary() const {
  return std::any_of(fingers_.begin(), fingers_.end(), [](auto& f) { return f.second.pointer == ui::kPrimaryPointer; });
}

// The first finger takes the primary pointer unless a mouse press or another finger has it. Later
// ones get the lowest free id from 1 up: with 1 and 3 taken, the next is 2.
ui::PointerId SdlInput::freeFingerPointer() const {
  if (!mousePressing_ && !fingerOnPrimary()) return ui::kPrimaryPointer;
  std::set<ui::PointerId> taken;
  for (auto& [key, f] : fingers_) taken.insert(f.pointer);
  ui::PointerId id = 1;
  while (taken.count(id)) ++id;
  return id;
}

// -1 means that finger is not down.
ui::PointerId SdlInput::pointerOfFinger(int64_t touchDevice, int64_t finger) const {
  auto it = fingers_.find({touchDevice, finger});
  return it == fingers_.end() ? -1 : it->second.pointer;
}

// Tracks a finger from down to up under one pointer id. Fingers are told apart by device and
// finger id together, as two devices may number theirs alike.
void SdlInput::fingerEvent(const SDL_Event& e) {
  std::pair<int64_t, int64_t> key{static_cast<int64_t>(e.tfinger.touchId), static_cast<int64_t>(e.tfinger.fingerId)};
  // Touches arrive as fractions from the top: y 0.25 in a window 720 units high at scale 1 becomes
  // 540 from the bottom.
  vec2 at(e.tfinger.x * static_cast<float>(width_) * pixelScale_, (1 - e.tfinger.y) * static_cast<float>(height_) * pixelScale_);
  auto it = fingers_.find(key);
  if (e.type == SDL_FINGERDOWN) {
    // A second down for a finger already down (its up was lost) starts a fresh press on the
    // same pointer; the event system lets the old one go.
    ui::PointerId id = it != fingers_.end() ? it->second.pointer : freeFingerPointer();
    fingers_[key] = {id, at};
    // The primary finger also acts as Input's pointer and mouse button 0; other fingers reach the
    // event system alone.
    if (id == ui::kPrimaryPointer) {
      Input::setPointerPosition(at);
      Input::setMouseButton(0, true, InputSource::Touch);
    }
    ui::EventSystem::pointerDown(id, at);
    return;
  }
  if (it == fingers_.end()) return;  // a finger that went down before we were listening
  ui::PointerId id = it->second.pointer;
  // Kept up to date so that liftFingers() can release the finger where it last was.
  it->second.at = at;
  if (id == ui::kPrimaryPointer) {
    // A thumb on the stick or a button is still the pointer, but its slide is the control's:
    // as a look it turned the view (and the big cat) whenever the stick moved.
    GameObject* held = ui::EventSystem::pressedObject(id);
    if (held && (held->getComponent<OnScreenJoystick>() || held->getComponent<OnScreenButton>())) Input::placePointer(at);
    else Input::setPointerPosition(at);
  }
  if (e.type == SDL_FINGERUP) {
    // The erase invalidates `it`, which is why the pointer id was copied out earlier.
    fingers_.erase(it);
    if (id == ui::kPrimaryPointer) Input::setMouseButton(0, false, InputSource::Touch);
    ui::EventSystem::pointerUp(id, at);
  } else {
    ui::EventSystem::pointerMove(id, at);
  }
}

// Ends the presses in the event system at their last positions. The map is emptied before the
// calls, so the fingers already count as gone while pointerUp() runs. Input's touch state is not
// changed here; focusLost() releases it afterwards.
void SdlInput::liftFingers() {
  auto fingers = std::move(fingers_);
  fingers_.clear();
  for (auto& [key, f] : fingers) ui::EventSystem::pointerUp(f.pointer, f.at);
}

// Brings SDL's cursor in line with what Input asks for. Relative mode is switched only on a
// change, and locked_ then tells handle() whether to read motion or position.
void SdlInput::poll() {
  bool wantLock = Input::cursorLocked() && !phone_;  // a phone has no cursor to lock
  if (wantLock != locked_) {
    SDL_SetRelativeMouseMode(wantLock ? SDL_TRUE : SDL_FALSE);
    locked_ = wantLock;
  }
  SDL_ShowCursor(!locked_ && Input::cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
}

// Forgets what is held without sending any release to Input or the event system, unlike
// focusLost(). Open pads and the cursor lock stay as they are.
void SdlInput::reset() {
  dpad_.clear();
  keysHeld_.clear();
  mouseHeld_.clear();
  fingers_.clear();
  mousePressing_ = false;
  mouseFinger_ = keyFinger_ = false;
}

void SdlInput::focusLost() {
  // Keys let go while another window has focus never send their release here.
  keysHeld_.clear();
  mouseHeld_.clear();
  // Nor do fingers: lift them, so the stick centres and touch buttons let go.
  liftFingers();
  mouseFinger_ = keyFinger_ = false;
  // Clearing the sets above does not reach Input, so its held state is released per source. The
  // gamepad is left out and keeps its state.
  for (InputSource s : {InputSource::Keyboard, InputSource::Mouse, InputSource::Touch}) Input::releaseAll(s);
}

}  // namespace platform::window
