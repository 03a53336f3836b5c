#pragma once
// Device events onto SDL's event queue, as the devices themselves put them there: keys and the
// mouse as SDL's key and mouse events (the window with the focus as theirs), fingers as touch
// events of a touch device of their own, and a gamepad as SDL's virtual joystick, attached on
// first use, whose sticks and buttons SDL turns into game-controller events when it pumps. What
// is sent now reaches the game when the windowed loop next pumps the queue.
#include <memory>

#include "platform/input/device_events.h"

typedef struct _SDL_Joystick SDL_Joystick;

namespace platform::window {

class SdlDeviceEvents final : public DeviceEvents {
 public:
  // The touch device id the sent fingers come from.
  static constexpr long long kTouchDevice = 4242;

  SdlDeviceEvents();
  ~SdlDeviceEvents() override;
  SdlDeviceEvents(const SdlDeviceEvents&) = delete;
  SdlDeviceEvents& operator=(const SdlDeviceEvents&) = delete;

  void key(const std::string& name, bool down) override;
  void mouseMotion(vec2 delta) override;
  void mouseButton(int button, bool down, std::optional<vec2> at) override;
  void finger(Finger what, int finger, vec2 at) override;
  void padAxis(PadAxis axis, float value) override;
  void padButton(PadButton button, bool down) override;

  // Whether the virtual gamepad is attached (false before its first use, or when this SDL
  // cannot attach one: the reason is logged once).
  bool padAttached() const { return pad_ != nullptr; }

 private:
  // Window coordinates (top-left origin, window units) of a screen point, and the drawable's
  // pixels per window unit.
  void toWindow(vec2 screen, int& x, int& y) const;
  float pixelScale() const;
  void moveMouseTo(int x, int y);
  bool attachPad();

  int mouseX_ = 0, mouseY_ = 0;  // where the mouse is, window coordinates
  bool mouseKnown_ = false;
  vec2 carry_{0};  // motion smaller than a window unit, not sent yet
  SDL_Joystick* pad_ = nullptr;
  int padIndex_ = -1;
  bool padFailed_ = false;
};

}  // namespace platform::window
