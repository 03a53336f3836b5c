/*
 * Routes each pointer event one of two ways. If its source is held aside, the event is queued in
 * order and goes no further. Otherwise it reaches the event system, and the primary pointer also
 * updates Input's position and, on down and up, mouse button 0. Other pointers never touch the
 * mouse state.
 */
#include "platform/input/pointer_feed.h"

#include "platform/ui/event_system.h"

namespace platform {

void PointerFeed::down(ui::PointerId id, vec2 at, InputSource source) {
  if (Input::isHeldAside(source)) {
    Input::heldAside().pointers.push_back({HeldAside::Pointer::Kind::Down, id, at});
    return;
  }
  if (id == ui::kPrimaryPointer) {
    Input::setPointerPosition(at);
    Input::setMouseButton(0, true, source);
  }
  ui::EventSystem::pointerDown(id, at);
}

void PointerFeed::move(ui::PointerId id, vec2 at, InputSource source) {
  if (Input::isHeldAside(source)) {
    Input::heldAside().pointers.push_back({HeldAside::Pointer::Kind::Move, id, at});
    return;
  }
  if (id == ui::kPrimaryPointer) Input::setPointerPosition(at);
  ui::EventSystem::pointerMove(id, at);
}

void PointerFeed::up(ui::PointerId id, vec2 at, InputSource source) {
  if (Input::isHeldAside(source)) {
    Input::heldAside().pointers.push_back({HeldAside::Pointer::Kind::Up, id, at});
    return;
  }
  if (id == ui::kPrimaryPointer) {
    Input::setPointerPosition(at);
    Input::setMouseButton(0, false, source);
  }
  ui::EventSystem::pointerUp(id, at);
}

}  // namespace platform
