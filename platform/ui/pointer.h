#pragma once
// Pointer events from the event system to interface components. A component takes them by
// also deriving from PointerHandler; the event system offers each event to the first enabled
// handler on the hit element or above it (so a label inside a button clicks the button).
#include "platform/core/math.h"

namespace platform {
class GameObject;
}

namespace platform::ui {

struct PointerEvent {
  vec2 position{0};        // screen pixels, bottom-left origin
  vec2 pressPosition{0};   // where the pointer went down
  vec2 delta{0};           // movement since the last event, pixels
  GameObject* hit = nullptr;  // the top-most raycast target under the pointer, if any
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  // Down and up on the same handler.
  virtual void onPointerClick(const PointerEvent&) {}
  // Movement while held, sent to the handler that took the press.
  virtual void onDrag(const PointerEvent&) {}
  // Whether this handler wants presses right now (a disabled widget lets them pass up).
  virtual bool acceptsPointer() const { return true; }
};

}  // namespace platform::ui
