/*
 * Turns scripted input into SDL events, so it reaches the game by the same queue as real devices.
 * Keys, mouse and fingers are built as events and pushed, while the gamepad is a virtual joystick
 * whose state is set and left for SDL to report. Positions come in as screen pixels with y up and
 * leave as window units with y down, or as fractions for fingers. The mouse position, its unsent
 * remainder and the gamepad are remembered between calls.
 */
#include "platform/window/sdl_device_events.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/app/app.h"
#include "platform/core/log.h"

namespace platform::window {
namespace {

// Both results are at least 1, which finger() relies on when it divides by them.
void currentDrawableSize(int& w, int& h) {
  if (SDL_Window* window = SDL_GL_GetCurrentWindow()) {
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w > 0 && h > 0) return;
  }
  // No window (tests drive SDL's queue headless): the game's screen is the window.
  const Screen s = App::screen();
  w = std::max(s.width, 1);
  h = std::max(s.height, 1);
}

// Falls back to the window of the current GL context when none has the keyboard, and to 0 when
// there is neither.
Uint32 focusWindowId() {
  SDL_Window* w = SDL_GetKeyboardFocus();
  if (!w) w = SDL_GL_GetCurrentWindow();
  return w ? SDL_GetWindowID(w) : 0;
}

void pushEvent(SDL_Event& e) {
  if (SDL_PushEvent(&e) < 0) log::warnf("a device event was lost: {}", SDL_GetError());
}

SDL_GameControllerAxis sdlAxis(PadAxis a) {
  switch (a) {
    case PadAxis::LeftX: return SDL_CONTROLLER_AXIS_LEFTX;
    case PadAxis::LeftY: return SDL_CONTROLLER_AXIS_LEFTY;
    case PadAxis::RightX: return SDL_CONTROLLER_AXIS_RIGHTX;
    case PadAxis::RightY: return SDL_CONTROLLER_AXIS_RIGHTY;
    case PadAxis::LeftTrigger: return SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    case PadAxis::RightTrigger: return SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  }
  return SDL_CONTROLLER_AXIS_INVALID;
}

SDL_GameControllerButton sdlButton(PadButton b) {
  switch (b) {
    case PadButton::A: return SDL_CONTROLLER_BUTTON_A;
    case PadButton::B: return SDL_CONTROLLER_BUTTON_B;
    case PadButton::X: return SDL_CONTROLLER_BUTTON_X;
    case PadButton::Y: return SDL_CONTROLLER_BUTTON_Y;
    case PadButton::Back: return SDL_CONTROLLER_BUTTON_BACK;
    case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
    case PadButton::LeftStick: return SDL_CONTROLLER_BUTTON_LEFTSTICK;
    case PadButton::RightStick: return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
    case PadButton::LeftShoulder: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
    case PadButton::RightShoulder: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
    case PadButton::DpadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PadButton::DpadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PadButton::DpadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PadButton::DpadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  }
  return SDL_CONTROLLER_BUTTON_INVALID;
}

}  // namespace

SdlDeviceEvents::SdlDeviceEvents() = default;

// Device indices can shift as joysticks come and go, so the pad is found again by its instance id,
// read before the close, instead of trusting padIndex_.
SdlDeviceEvents::~SdlDeviceEvents() {
  if (!pad_) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad_);
  SDL_JoystickClose(pad_);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

// A 2560 pixel drawable in a 1280 unit window gives 2; without a window, pixels and units count as
// equal.
float SdlDeviceEvents::pixelScale() const {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window) return 1;
  int w = 0, h = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  SDL_GetWindowSize(window, &ww, &wh);
  return ww > 0 && w > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f;
}

// With a drawable 1440 pixels high and a scale of 2, screen point (200, 1040) becomes window point
// (100, 200).
void SdlDeviceEvents::toWindow(vec2 screen, int& x, int& y) const {
  int w = 0, h = 0;
  currentDrawableSize(w, h);
  const float scale = pixelScale();
  x = static_cast<int>(std::lround(screen.x / scale));
  y = static_cast<int>(std::lround((static_cast<float>(h) - screen.y) / scale));
}

void SdlDeviceEvents::key(const std::string& name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = focusWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  // An unknown name is logged and dropped here, before anything reaches the queue.
  if (e.key.keysym.sym == SDLK_UNKNOWN) {
    log::warnf("no key is called '{}'", name);
    return;
  }
  pushEvent(e);
}

void SdlDeviceEvents::moveMouseTo(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = focusWindowId();
  e.motion.which = 0;
  e.motion.x = x;
  e.motion.y = y;
  // The first move has no earlier position to measure from, so it reports no relative motion.
  e.motion.xrel = mouseKnown_ ? x - mouseX_ : 0;
  e.motion.yrel = mouseKnown_ ? y - mouseY_ : 0;
  mouseX_ = x;
  mouseY_ = y;
  mouseKnown_ = true;
  pushEvent(e);
}

void SdlDeviceEvents::mouseMotion(vec2 delta) {
  // Window units, y down; what is left under one unit waits for the next move.
  const float scale = pixelScale();
  // At a scale of 2, a move of 1 pixel leaves 0.5 in carry_ and sends nothing; a second one makes
  // it 1 and sends one unit. Truncating towards zero treats both directions alike.
  carry_ += vec2(delta.x, -delta.y) / scale;
  const int dx = static_cast<int>(std::trunc(carry_.x)), dy = static_cast<int>(std::trunc(carry_.y));
  if (dx == 0 && dy == 0) return;
  carry_ -= vec2(static_cast<float>(dx), static_cast<float>(dy));
  if (!mouseKnown_) {
    // The mouse comes in over the middle of the window before it moves.
    int w = 0, h = 0, x = 0, y = 0;
    currentDrawableSize(w, h);
    toWindow(vec2(w, h) * 0.5f, x, y);
    moveMouseTo(x, y);
  }
  moveMouseTo(mouseX_ + dx, mouseY_ + dy);
}

void SdlDeviceEvents::mouseButton(int button, bool down, std::optional<vec2> at) {
  int x = mouseX_, y = mouseY_;
  if (at) toWindow(*at, x, y);
  // The pointer has to arrive before the button does, so a press elsewhere sends a motion first.
  // Without `at` the button acts where the mouse last was.
  if (!mouseKnown_ || x != mouseX_ || y != mouseY_) moveMouseTo(x, y);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = focusWindowId();
  e.button.which = 0;
  // 0 is left, 1 is right and any other number is the middle button.
  e.button.button = static_cast<Uint8>(button == 0 ? SDL_BUTTON_LEFT : button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  pushEvent(e);
}

void SdlDeviceEvents::finger(Finger what, int finger, vec2 at) {
  int w = 0, h = 0;
  currentDrawableSize(w, h);
  SDL_Event e{};
  e.type = what == Finger::Down ? SDL_FINGERDOWN : what == Finger::Up ? SDL_FINGERUP : SDL_FINGERMOTION;
  e.tfinger.touchId = kTouchDevice;
  e.tfinger.fingerId = finger;
  e.tfinger.x = at.x / static_cast<float>(w);
  // SDL gives touches as fractions of the window from the top: y 250 on a drawable 1000 high
  // becomes 0.75.
  e.tfinger.y = 1 - at.y / static_cast<float>(h);
  e.tfinger.pressure = what == Finger::Up ? 0.0f : 1.0f;
  e.tfinger.windowID = focusWindowId();
  pushEvent(e);
}

// Attaches the pad on first use and is cheap to call again. A failure is remembered, so later
// calls return false without another attempt or log line.
bool SdlDeviceEvents::attachPad() {
  if (pad_) return true;
  if (padFailed_) return false;
  // Set ahead of the attempt so that the failing returns below leave it set; success clears it at
  // the end.
  padFailed_ = true;  // until it is attached
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    log::warnf("no gamepad can be attached: {}", SDL_GetError());
    return false;
  }
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // Axes and buttons are laid out in SDL's game-controller order, which lets the sdlAxis() and
  // sdlButton() values serve directly as joystick indices.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Precinct virtual gamepad";
  padIndex_ = SDL_JoystickAttachVirtualEx(&desc);
  if (padIndex_ < 0 || !(pad_ = SDL_JoystickOpen(padIndex_))) {
    log::warnf("no virtual gamepad: {}", SDL_GetError());
    pad_ = nullptr;
    return false;
  }
  // Triggers rest at the bottom of their range.
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
  SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
  padFailed_ = false;
  return true;
}

void SdlDeviceEvents::padAxis(PadAxis axis, float value) {
  if (!attachPad()) return;
  const bool trigger = axis == PadAxis::LeftTrigger || axis == PadAxis::RightTrigger;
  // A stick's y is down-positive on the device; a trigger spans the whole range from rest.
  if (axis == PadAxis::LeftY || axis == PadAxis::RightY) value = -value;
  // A trigger at 0 gives -32768 and at 1 gives 32767; a stick runs from -32767 to 32767 with 0 in
  // the middle. Clamping first keeps the cast to Sint16 in range.
  float raw = trigger ? -32768.0f + std::clamp(value, 0.0f, 1.0f) * 65535.0f : std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  SDL_JoystickSetVirtualAxis(pad_, sdlAxis(axis), static_cast<Sint16>(std::lround(raw)));
}

void SdlDeviceEvents::padButton(PadButton button, bool down) {
  if (!attachPad()) return;
  SDL_JoystickSetVirtualButton(pad_, sdlButton(button), down ? 1 : 0);
}

}  // namespace platform::window
