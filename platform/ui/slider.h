#pragma once
// A value between minValue and maxValue, shown by the fill and handle rectangles and set by
// dragging. onValueChanged fires every time the value is set — by the player, by code
// (setValue) or by a tween — even when the number is the same, so listeners can re-apply it.
// setValueWithoutNotify sets it quietly. A value from the scene file is the starting value and
// notifies nobody.
#include <span>

#include "platform/ui/binding.h"
#include "platform/ui/selectable.h"

namespace platform::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
inline std::span<const EnumName> enumNames(SliderDirection) {
  static const EnumName names[] = {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
  return names;
}

class Slider final : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Event<float> onValueChanged;

  float value() const { return value_; }
  void setValue(float v);
  void setValueWithoutNotify(float v);
  // 0..1 along the slider.
  float normalizedValue() const;
  void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * math::clamp01(t)); }

  void awake() override;
  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;

  static void describe(Describe<Slider>& d);

 private:
  float clampValue(float v) const;
  void updateVisuals();
  void setFromPointer(vec2 screen);
  float value_ = 0;
};

}  // namespace platform::ui
