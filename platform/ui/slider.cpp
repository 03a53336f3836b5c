/*
 * Keeps a number within its limits and shows it by moving the anchors of the fill and handle. A
 * press or drag becomes a fraction of the slider's screen rectangle, then a value through
 * setNormalizedValue and setValue, which clamps, redraws and fires the event. Loading takes the
 * quiet path: awake clamps and redraws only.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/core/game_object.h"

namespace platform::ui {

float Slider::clampValue(float v) const {
  // The limits may be given in either order, but std::clamp needs them sorted. NaN would pass
  // through the clamp, so it becomes the lower limit first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValueWithoutNotify(float v) {
  value_ = clampValue(v);
  updateVisuals();
}

void Slider::setValue(float v) {
  setValueWithoutNotify(v);
  onValueChanged.invoke(*this, "onValueChanged", value_, value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also holds for swapped limits: from 10 to 0, value 2.5 gives -7.5 / -10 = 0.75.
  return math::clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::awake() {
  Selectable::awake();
  value_ = clampValue(value_);
  updateVisuals();
}

void Slider::updateVisuals() {
  float t = normalizedValue();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    // At t = 0.25 the fill spans 0 to 0.25, or 0.75 to 1 when reversed. The other axis keeps its
    // anchors.
    fill->anchorMin[axis] = reversed ? 1 - t : 0;
    fill->anchorMax[axis] = reversed ? 1 : t;
  }
  if (RectTransform* handle = handleRect.get()) {
    handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1 - t : t;
  }
}

void Slider::setFromPointer(vec2 screen) {
  RectTransform* rt = getComponent<RectTransform>();
  if (!rt || !isInteractable()) return;
  Rect r = rt->screenRect();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  float length = r.max[axis] - r.min[axis];
  if (length <= 0) return;
  // A track from pixel 100 to 300 pressed at 150 gives 0.25, or value fraction 0.75 when reversed;
  // drags past an end stay at that end.
  float t = math::clamp01((screen[axis] - r.min[axis]) / length);
  setNormalizedValue(reversed ? 1 - t : t);
}

void Slider::onPointerDown(const PointerEvent& e) {
  Selectable::onPointerDown(e);
  setFromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) { setFromPointer(e.position); }

void Slider::describe(Describe<Slider>& d) {
  d.base<Selectable>()
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("wholeNumbers", &Slider::wholeNumbers)
      .field("value", &Slider::value_)
      .field("direction", &Slider::direction)
      .field("fillRect", &Slider::fillRect)
      .field("handleRect", &Slider::handleRect)
      .field("onValueChanged", &Slider::onValueChanged)
      .method("SetValue", &Slider::setValue);
}

}  // namespace platform::ui
