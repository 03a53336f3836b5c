#include "platform/ui/rect_mask.h"

#include "platform/core/game_object.h"

namespace platform::ui {

Rect intersect(const Rect& a, const Rect& b) {
  Rect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  r.max = glm::max(r.max, r.min);
  return r;
}

bool RectMask::clips(const GameObject& element) {
  static const TypeInfo& maskType = typeInfoOf<RectMask>();
  for (auto& c : element.components())
    if (&c->typeInfo() == &maskType && static_cast<const RectMask*>(c.get())->isActiveAndEnabled()) return true;
  return false;
}

void RectMask::narrow(const GameObject& element, const Rect& screen, bool& clipped, Rect& clip) {
  if (!clips(element)) return;
  clip = clipped ? intersect(clip, screen) : screen;
  clipped = true;
}

void RectMask::describe(Describe<RectMask>&) {}

}  // namespace platform::ui
