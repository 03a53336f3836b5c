#pragma once
// Clips the elements under it to its own rectangle: they draw only inside it and take the
// pointer only there. The mask element itself draws and takes the pointer as usual. Masks
// nest (a child inside two masks shows where both overlap). The rectangle used is the mask's
// on-screen bounding box, so a rotated mask clips to the box around it.
//
// `shape: Ellipse` clips drawing to the ellipse inscribed in that box (a circle for a square
// element: the mini-map), with an edge `softness` pixels wide; `inverted: true` shows the
// children only outside the ellipse instead (a scope's black surround, a vignette). Only the
// innermost ellipse shapes what is drawn; the boxes of every non-inverted mask above still
// bound it. The pointer is clipped to the boxes only.
#include <span>

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

enum class MaskShape { Rectangle, Ellipse };
inline std::span<const EnumName> enumNames(MaskShape) {
  static const EnumName names[] = {{"Rectangle", 0}, {"Ellipse", 1}};
  return names;
}

// The ellipse a mask clips drawing to, in screen pixels.
struct ClipEllipse {
  Rect box;              // the ellipse is the one inscribed in this box
  float softness = 0;    // edge width in pixels (0: a hard, anti-aliased edge)
  bool inverted = false; // keep the outside instead
  friend bool operator==(const ClipEllipse&, const ClipEllipse&) = default;
};

class RectMask final : public Behaviour {
 public:
  MaskShape shape = MaskShape::Rectangle;
  bool inverted = false;
  float softness = 0;

  // Whether the element has an enabled mask.
  static bool clips(const GameObject& element);
  // The enabled mask on the element, if any.
  static const RectMask* of(const GameObject& element);
  // The clip for an element's children: `clip` (when `clipped`) narrowed by the element's
  // own mask, if it has an enabled one; `screen` is the element's screen rectangle. An
  // inverted ellipse leaves the box as it is.
  static void narrow(const GameObject& element, const Rect& screen, bool& clipped, Rect& clip);
  // The same with the ellipse: `ellipse` becomes the element's when its mask is an ellipse.
  static void narrow(const GameObject& element, const Rect& screen, bool& clipped, Rect& clip, bool& shaped,
                     ClipEllipse& ellipse);

  static void describe(Describe<RectMask>& d);
};

// The overlap of two rectangles; an empty one (min past max) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);

}  // namespace platform::ui
