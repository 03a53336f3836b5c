#pragma once
// Clips the elements under it to its own rectangle: they draw only inside it and take the
// pointer only there. The mask element itself draws and takes the pointer as usual. Masks
// nest (a child inside two masks shows where both overlap). The rectangle used is the mask's
// on-screen bounding box, so a rotated mask clips to the box around it.
#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

class RectMask final : public Behaviour {
 public:
  // Whether the element has an enabled mask.
  static bool clips(const GameObject& element);
  // The clip for an element's children: `clip` (when `clipped`) narrowed by the element's
  // own mask, if it has an enabled one; `screen` is the element's screen rectangle.
  static void narrow(const GameObject& element, const Rect& screen, bool& clipped, Rect& clip);

  static void describe(Describe<RectMask>& d);
};

// The overlap of two rectangles; an empty one (min past max) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);

}  // namespace platform::ui
