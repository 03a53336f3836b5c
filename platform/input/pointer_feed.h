#pragma once
// One pointer event into both halves of the input layer: the interface's event system (which
// widget a pointer presses, drags and clicks) and, for the primary pointer, what Input reports
// as the mouse (position and button 0) for game code that polls the pointer itself. Touch
// devices and scenario scripts feed pointers through here, so the two never disagree. Presses
// of a source held aside (Input::holdAside) are kept in Input::heldAside() instead.
#include "platform/core/math.h"
#include "platform/input/input.h"
#include "platform/ui/pointer.h"

namespace platform {

struct PointerFeed {
  static void down(ui::PointerId id, vec2 at, InputSource source);
  static void move(ui::PointerId id, vec2 at, InputSource source = InputSource::Touch);
  static void up(ui::PointerId id, vec2 at, InputSource source);
};

}  // namespace platform
