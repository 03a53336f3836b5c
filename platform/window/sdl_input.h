#pragma once
// Real input devices into the touch-controls layer: keyboard and mouse through the binding
// table, touch fingers as the interface's pointers, and gamepads through SDL's game-controller
// mapping.
//
// The mouse is pointer 0. Each finger is a pointer of its own: the first finger down takes
// pointer 0 when the mouse is not pressing it, and is also what Input reports as the mouse
// (position and button 0); further fingers take the lowest free id from 1 up.
//
// Phone mode (`--touch`) plays the touch layout without a phone: the mouse's primary button is a
// finger (it presses and drags the on-screen controls, never "Fire"), the other mouse buttons
// do nothing, the cursor is never locked, and while the second-finger key is held (setting
// "input.touch.second_finger", default "f") a second finger rests where the pointer was when
// the key went down, so a thumb can hold the stick while the mouse drags the look half.
//
// Bindings are settings "input.bindings.<control name>": a comma-separated list of key names
// ("space", "left shift", "e") and mouse buttons ("mouse 0" primary, "mouse 1" secondary).
// Axes bound to keys are "input.bindings.<axis>.negative" / ".positive".
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/pointer.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace platform::window {

struct ButtonBinding {
  std::string control;
  std::vector<std::string> keys;  // lower-case key names
  std::vector<int> mouseButtons;
};

struct AxisBinding {
  std::string axis;
  std::vector<std::string> negative, positive;
};

// The built-in table with the settings' overrides applied.
std::vector<ButtonBinding> buttonBindings();
std::vector<AxisBinding> axisBindings();
// "space, Mouse 0" -> keys {"space"}, mouse {0}; unknown entries are dropped with a log line.
ButtonBinding parseBinding(const std::string& control, const std::string& text);

class SdlInput final : public InputBackend {
 public:
  SdlInput();
  ~SdlInput() override;

  // Window size in pixels (window units) and the drawable scale, to turn event positions into
  // screen pixels from the bottom-left.
  void setWindowSize(int width, int height, float pixelScale);
  // Feeds one SDL event; returns whether it was an input event.
  bool handle(const SDL_Event& e);
  // Applies cursor lock and visibility the game asked for.
  void poll() override;
  void reset() override;
  void focusLost();
  void setPhoneMode(bool on);
  bool phoneMode() const { return phone_; }

  int gamepadCount() const { return static_cast<int>(pads_.size()); }
  // The interface pointer a finger on the screen is, or -1 when it is not down.
  ui::PointerId pointerOfFinger(int64_t touchDevice, int64_t finger) const;

 private:
  void key(const std::string& name, bool down);
  // `bound`: the press also drives the controls bound to the button.
  void mouseButton(int button, bool down, bool bound = true);
  void refreshAxes();
  vec2 toScreen(float x, float y) const;  // window coordinates, top-left origin
  void openPad(int deviceIndex);
  void fingerEvent(const SDL_Event& e);
  ui::PointerId freeFingerPointer() const;
  bool fingerOnPrimary() const;
  void liftFingers();
  // Phone mode: a mouse or key event as a finger of the desktop's own touch device.
  void desktopFinger(unsigned type, int64_t finger, vec2 windowAt);

  std::vector<ButtonBinding> buttons_;
  std::vector<AxisBinding> axes_;
  std::set<std::string> keysHeld_;
  std::set<int> mouseHeld_;
  std::set<int> dpad_;  // gamepad buttons held (the d-pad axes are made from them)
  std::map<int, SDL_GameController*> pads_;  // by joystick instance id
  struct Finger {
    ui::PointerId pointer;
    vec2 at;
  };
  std::map<std::pair<int64_t, int64_t>, Finger> fingers_;  // by touch device and finger id
  bool mousePressing_ = false;  // the left button holds pointer 0
  // The left button's press landed on an interface button: the click is the button's, not the
  // controls bound to the mouse (a click on OK fired the gun).
  bool clickOnInterface_ = false;
  int width_ = 1280, height_ = 720;
  float pixelScale_ = 1;
  bool locked_ = false;
  bool phone_ = false;
  std::string secondFingerKey_ = "f";
  vec2 mouseAt_{0};  // window coordinates, top-left origin
  bool mouseFinger_ = false, keyFinger_ = false;
};

}  // namespace platform::window
