/*
 * Measures the content and the view along one axis, in the units of the content's parent, and
 * scrolls by adding the gap between the content's present and wanted lower edge to its
 * anchoredPosition. Reading a position, setting one and dragging all get their numbers from edges,
 * so they agree under any scale. After a move the layout is brought up to date, then remember
 * copies the resulting positions into the described fields.
 */
#include "platform/ui/scroll_rect.h"

#include "platform/core/game_object.h"

namespace platform::ui {

RectTransform* ScrollRect::view() const {
  if (RectTransform* v = viewport.get()) return v;
  return getComponent<RectTransform>();
}

// Corners 0 and 2 are diagonal opposites, so their min and absolute difference give the extent
// even when an axis is mirrored. The outputs are written only when this returns true.
bool ScrollRect::edges(int axis, float& contentMin, float& contentSize, float& viewMin, float& viewSize) const {
  RectTransform* c = content.get();
  RectTransform* v = view();
  if (!c || !v) return false;
  vec3 cw[4], vw[4];
  c->worldCorners(cw);
  v->worldCorners(vw);
  // Measure both in the space the content moves in.
  Transform* space = c->transform().parent();
  auto local = [&](const vec3& p) { return space ? space->inverseTransformPoint(p) : p; };
  vec3 c0 = local(cw[0]), c2 = local(cw[2]), v0 = local(vw[0]), v2 = local(vw[2]);
  contentMin = std::min(c0[axis], c2[axis]);
  contentSize = std::abs(c2[axis] - c0[axis]);
  viewMin = std::min(v0[axis], v2[axis]);
  viewSize = std::abs(v2[axis] - v0[axis]);
  return true;
}

float ScrollRect::position(int axis) const {
  float cMin, cSize, vMin, vSize;
  if (!edges(axis, cMin, cSize, vMin, vSize)) return 0;
  float hidden = cSize - vSize;
  // Content that fits has nothing to scroll, and dividing by hidden would fail at zero, so the
  // answer is just 0 or 1.
  if (hidden <= 0) return cMin > vMin ? 1.0f : 0.0f;
  return (vMin - cMin) / hidden;
}

void ScrollRect::setPosition(int axis, float t) {
  float cMin, cSize, vMin, vSize;
  if (!edges(axis, cMin, cSize, vMin, vSize)) return;
  float hidden = cSize - vSize;
  if (hidden <= 0) return;
  // The inverse of position: content 300, view 100 starting at 0 and t = 0.25 give hidden 200 and
  // a wanted edge of -50.
  float wantedMin = vMin - math::clamp01(t) * hidden;
  RectTransform* c = content.get();
  c->anchoredPosition[axis] += wantedMin - cMin;
  c->updateLayout();
  remember();
}

void ScrollRect::remember() {
  startHorizontal_ = position(0);
  startVertical_ = position(1);
}

void ScrollRect::start() {
  if (startHorizontal_ >= 0) setPosition(0, startHorizontal_);
  if (startVertical_ >= 0) setPosition(1, startVertical_);
  remember();
}

void ScrollRect::onDrag(const PointerEvent& e) {
  RectTransform* c = content.get();
  if (!c) return;
  // Pixels to the content parent's units.
  Transform* space = c->transform().parent();
  // Converting two points and subtracting cancels the parent's own position, leaving only its
  // scale and rotation applied to the delta.
  vec3 a = space ? space->inverseTransformPoint(vec3(0)) : vec3(0);
  vec3 b = space ? space->inverseTransformPoint(vec3(e.delta, 0)) : vec3(e.delta, 0);
  vec2 moved = vec2(b - a);
  for (int axis = 0; axis < 2; ++axis) {
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float cMin, cSize, vMin, vSize;
    // Skipping content that fits also keeps the clamp bounds below in order, which std::clamp
    // requires.
    if (!edges(axis, cMin, cSize, vMin, vSize) || cSize <= vSize) continue;
    // Clamped: the content never leaves a gap at either end.
    float newMin = std::clamp(cMin + moved[axis], vMin - (cSize - vSize), vMin);
    c->anchoredPosition[axis] += newMin - cMin;
  }
  c->updateLayout();
  remember();
}

void ScrollRect::describe(Describe<ScrollRect>& d) {
  d.field("content", &ScrollRect::content)
      .field("viewport", &ScrollRect::viewport)
      .field("horizontal", &ScrollRect::horizontal)
      .field("vertical", &ScrollRect::vertical)
      .field("horizontalNormalizedPosition", &ScrollRect::startHorizontal_)
      .field("verticalNormalizedPosition", &ScrollRect::startVertical_)
      .method("SetHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
      .method("SetVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
}

}  // namespace platform::ui
