#pragma once
// A view onto a larger `content` rectangle, scrolled by dragging or by the normalised
// positions: horizontal 0 shows the content's left edge at the viewport's left, 1 its right
// edge at the viewport's right; vertical 0 is the bottom, 1 the top. Content no larger than
// the viewport does not move. `viewport` defaults to the scroll rect's own rectangle.
#include "platform/ui/pointer.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

class ScrollRect final : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;

  float horizontalNormalizedPosition() const { return position(0); }
  void setHorizontalNormalizedPosition(float t) { setPosition(0, t); }
  float verticalNormalizedPosition() const { return position(1); }
  void setVerticalNormalizedPosition(float t) { setPosition(1, t); }

  void start() override;
  void onDrag(const PointerEvent& e) override;
  bool acceptsPointer() const override { return isActiveAndEnabled(); }

  static void describe(Describe<ScrollRect>& d);

 private:
  RectTransform* view() const;
  // Content and view edges along an axis, in the content parent's units.
  bool edges(int axis, float& contentMin, float& contentSize, float& viewMin, float& viewSize) const;
  float position(int axis) const;
  void setPosition(int axis, float t);
  // Keeps the reflected fields showing where the view is.
  void remember();
  // From the scene: the starting positions, applied once the layout exists (negative: leave
  // the content where the scene put it). Afterwards: the last known positions.
  float startHorizontal_ = -1;
  float startVertical_ = -1;
};

}  // namespace platform::ui
