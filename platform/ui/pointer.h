#pragma once
// Pointer events from the event system to interface components. A component takes them by
// also deriving from PointerHandler; the event system offers each event to the first enabled
// handler on the hit element or above it (so a label inside a button clicks the button).
//
// Several pointers may be down at once (fingers on a touch screen). Each has its own id and
// its own press: a handler hears the down, drags, up and click of the pointer that pressed it
// and nothing from the others.
#include "platform/core/math.h"

namespace platform {
class GameObject;
}

namespace platform::ui {

// Pointer 0 is the primary pointer: the mouse, or the first finger on a touch screen. Further
// fingers take ids from 1 up.
using PointerId = int;
inline constexpr PointerId kPrimaryPointer = 0;

struct PointerEvent {
  vec2 position{0};        // screen pixels, bottom-left origin
  vec2 pressPosition{0};   // where the pointer went down
  vec2 delta{0};           // movement since the last event, pixels
  GameObject* hit = nullptr;  // the top-most raycast target under the pointer, if any
  PointerId pointerId = kPrimaryPointer;  // which pointer this is
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  // Down and up on the same handler.
  virtual void onPointerClick(const PointerEvent&) {}
  // Movement of the pointer that took the press, while it is held.
  virtual void onDrag(const PointerEvent&) {}
  // Whether this handler wants presses right now (a disabled widget lets them pass up).
  virtual bool acceptsPointer() const { return true; }
};

}  // namespace platform::ui
