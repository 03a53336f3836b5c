#pragma once
// Events as a person's devices send them: keys going down and up, the mouse moving and pressing,
// fingers on the touch screen, a gamepad's sticks, triggers and buttons. Code that stands in for
// a person (the autoplay player's device mode) sends them here, and the windowed front puts them
// on SDL's event queue (a gamepad through a virtual one), so they take the same path into the
// game as the real devices'.
//
// Positions are screen pixels from the bottom-left corner, y up (the interface's convention).
#include <optional>
#include <string>

#include "platform/core/math.h"

namespace platform {

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
enum class PadButton { A, B, X, Y, Back, Start, LeftStick, RightStick, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight };

class DeviceEvents {
 public:
  virtual ~DeviceEvents() = default;
  // A key by its name in the binding table ("w", "left shift", "space").
  virtual void key(const std::string& name, bool down) = 0;
  // The mouse moved by `delta` pixels (y up), fractions carried over to later moves.
  virtual void mouseMotion(vec2 delta) = 0;
  // 0 primary, 1 secondary, 2 middle; pressed or let go where the mouse is, or with the mouse
  // moved to `at` first.
  virtual void mouseButton(int button, bool down, std::optional<vec2> at = std::nullopt) = 0;
  // A finger of the touch screen, by an id of the sender's choosing.
  enum class Finger { Down, Move, Up };
  virtual void finger(Finger what, int finger, vec2 at) = 0;
  // A stick from -1 to 1 (y up is positive, as the game reads it), a trigger from 0 to 1.
  virtual void padAxis(PadAxis axis, float value) = 0;
  virtual void padButton(PadButton button, bool down) = 0;
};

}  // namespace platform
