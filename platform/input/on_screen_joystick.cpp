/*
 * Turns one finger's drag into two axis values, a handle position and a stored pressed flag. A
 * press records the finger and its starting point, then goes through moveTo(), as each drag does;
 * lifting and disabling go through release(). Both paths end in writeAxes(), so the axes and the
 * handle follow the same value_.
 */
#include "platform/input/on_screen_joystick.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void OnScreenJoystick::onPointerDown(const ui::PointerEvent& e) {
  if (held_ && e.pointerId != pointer_) return;  // another finger has it
  held_ = true;
  pointer_ = e.pointerId;
  // centre() reads held_ and grabbedAt_, so both are set before moveTo(). A floating stick then
  // measures from the press itself and starts at 0, while a fixed one may start deflected.
  grabbedAt_ = e.position;
  if (floating) placeBase(e.position);
  moveTo(e.position);
  writePressing();
}

void OnScreenJoystick::onDrag(const ui::PointerEvent& e) {
  if (held_ && e.pointerId == pointer_) moveTo(e.position);
}

void OnScreenJoystick::onPointerUp(const ui::PointerEvent& e) {
  if (e.pointerId == pointer_) release();
}

namespace {
float canvasScale(const ui::RectTransform& rt) {
  ui::Canvas* canvas = rt.rootCanvas();
  float scale = canvas ? canvas->effectiveScaleFactor() : 1.0f;
  // The result is used as a divisor, so zero or less falls back to 1.
  return scale > 0 ? scale : 1.0f;
}
}  // namespace

vec2 OnScreenJoystick::centre() const {
  if (floating && held_) return grabbedAt_;
  auto* rt = getComponent<ui::RectTransform>();
  return rt ? rt->screenRect().centre() : vec2{0};
}

void OnScreenJoystick::placeBase(vec2 screen) {
  auto* rt = getComponent<ui::RectTransform>();
  ui::RectTransform* ring = base.get();
  if (!rt || !ring) return;
  // The rest position is saved only on the first move; a repeated press by the same finger would
  // otherwise save the displaced one.
  if (!baseMoved_) baseRest_ = ring->anchoredPosition;
  baseMoved_ = true;
  ring->anchoredPosition = (screen - rt->screenRect().centre()) / canvasScale(*rt);
}

void OnScreenJoystick::moveTo(vec2 screen) {
  auto* rt = getComponent<ui::RectTransform>();
  if (!rt || movementRange <= 0) return;
  vec2 offset = (screen - centre()) / canvasScale(*rt);
  // With a range of 120 and a canvas scale of 2, a drag of 120 pixels gives 60 units and 0.5. One
  // of 480 pixels gives 2, which is cut to length 1 with its direction kept.
  vec2 v = offset / movementRange;
  float len = glm::length(v);
  if (len > 1) v /= len;
  value_ = v;
  writeAxes();
}

void OnScreenJoystick::release() {
  bool was = held_;
  held_ = false;
  value_ = vec2(0);
  writeAxes();
  if (baseMoved_ && base) base->anchoredPosition = baseRest_;
  baseMoved_ = false;
  if (was) writePressing();
}

void OnScreenJoystick::writeAxes() {
  if (!horizontalAxis.empty()) Input::setAxis(horizontalAxis, value_.x, InputSource::OnScreen);
  if (!verticalAxis.empty()) Input::setAxis(verticalAxis, value_.y, InputSource::OnScreen);
  if (ui::RectTransform* h = handle.get()) h->anchoredPosition = value_ * movementRange;
}

void OnScreenJoystick::writePressing() {
  if (!storePressing) return;
  int want = held_ ? 1 : 0;
  // A missing key is written as well, so it reads 0 even before the first press.
  if (!Store::hasKey(kPressingKey) || Store::getInt(kPressingKey, -1) != want) Store::setInt(kPressingKey, want);
}

void OnScreenJoystick::update() { writePressing(); }

void OnScreenJoystick::onDisable() { release(); }

void OnScreenJoystick::describe(Describe<OnScreenJoystick>& d) {
  d.field("horizontalAxis", &OnScreenJoystick::horizontalAxis)
      .field("verticalAxis", &OnScreenJoystick::verticalAxis)
      .field("movementRange", &OnScreenJoystick::movementRange)
      .field("handle", &OnScreenJoystick::handle)
      .field("storePressing", &OnScreenJoystick::storePressing)
      .field("floating", &OnScreenJoystick::floating)
      .field("base", &OnScreenJoystick::base);
}

}  // namespace platform
