/*
 * Finds the mask on an element and narrows the clip handed down to its children. The box gathers
 * the overlap of the masks on the way down, while the ellipse is simply replaced.
 */
#include "platform/ui/rect_mask.h"

#include "platform/core/game_object.h"

namespace platform::ui {

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  // Rectangles that do not meet come out with zero size: x spans 0..10 and 20..30 give min 20 and
  // max 10, and max is raised to 20.
  r.max = glm::max(r.max, r.min);
  return r;
}

const RectMask* RectMask::of(const GameObject& element) {
  static const TypeInfo& maskType = typeInfoOf<RectMask>();
  // Comparing the exact type is enough because RectMask is final.
  for (auto& c : element.components())
    if (&c->typeInfo() == &maskType && static_cast<const RectMask*>(c.get())->isActiveAndEnabled())
      return static_cast<const RectMask*>(c.get());
  return nullptr;
}

bool RectMask::clips(const GameObject& element) { return of(element) != nullptr; }

void RectMask::narrow(const GameObject& element, const Rect& screen, bool& clipped, Rect& clip) {
  bool shaped = false;
  ClipEllipse ellipse;
  narrow(element, screen, clipped, clip, shaped, ellipse);
}

void RectMask::narrow(const GameObject& element, const Rect& screen, bool& clipped, Rect& clip, bool& shaped,
                      ClipEllipse& ellipse) {
  const RectMask* mask = of(element);
  if (!mask) return;
  // Inverted matters only for an ellipse; an inverted rectangle still narrows the box.
  bool outside = mask->shape == MaskShape::Ellipse && mask->inverted;
  if (!outside) {
    // The first mask has nothing to overlap with, so its rectangle becomes the clip as it is.
    clip = clipped ? intersect(clip, screen) : screen;
    clipped = true;
  }
  if (mask->shape == MaskShape::Ellipse) {
    shaped = true;
    // Overwrites an ellipse from further up, so the innermost wins; negative softness counts as 0.
    ellipse = {screen, std::max(0.0f, mask->softness), mask->inverted};
  }
}

void RectMask::describe(Describe<RectMask>& d) {
  d.field("shape", &RectMask::shape).field("inverted", &RectMask::inverted).field("softness", &RectMask::softness);
}

}  // namespace platform::ui
