#pragma once
// The layout rectangle of an interface element.
//
// Units are canvas units: the root canvas maps them to pixels through its scale factor.
// Screen coordinates are pixels from the BOTTOM-LEFT corner of the screen, y up — the same
// convention as Camera::worldToScreenPoint and the pointer positions the event system takes.
//
// The rectangle is placed in its parent's rectangle:
//   anchor box   = parent rect between anchorMin and anchorMax (fractions of the parent)
//   size         = anchor box size + sizeDelta
//   pivot point  = the point of the anchor box at `pivot`, moved by anchoredPosition (and by
//                  drivenOffset)
// The element's Transform follows: its local position is the pivot point relative to the
// parent's pivot, so transform().position() of an overlay element is its pixel position.
// The Transform moved directly is taken as the element's new place at the next layout:
//  - moved under the same parent (a position tween): anchoredPosition moves by as much;
//  - re-parented, or placed before its first layout (instantiate at a point): the element
//    stays where the Transform is, and anchoredPosition is read from it under the new parent.
// An element never laid out whose Transform still sits at its parent's origin takes its
// place from the fields, as a scene or template file gives them.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform::ui {

class Canvas;

struct Rect {
  vec2 min{0};
  vec2 max{0};
  vec2 size() const { return max - min; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  vec2 centre() const { return (min + max) * 0.5f; }
  // Edges included, so a tap on the border of a button still lands on it.
  bool contains(vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform final : public Component {
 public:
  RectTransform();
  ~RectTransform() override;
  // How many exist (in any scene or being built): the layout pass has nothing to do at none.
  static int alive() { return alive_; }

  vec2 anchorMin{0.5f, 0.5f};
  vec2 anchorMax{0.5f, 0.5f};
  vec2 pivot{0.5f, 0.5f};
  vec2 anchoredPosition{0, 0};
  vec2 sizeDelta{100, 100};
  // Added to anchoredPosition by a component that keeps the element clear of something on
  // the screen (the banner strip), so tweens and scene data keep working on anchoredPosition.
  // Not scene data.
  vec2 drivenOffset{0, 0};

  // Size in canvas units (anchor box plus sizeDelta).
  vec2 size() const;
  // The rectangle in the element's own units, relative to its pivot.
  Rect rect() const;
  // The on-screen rectangle in pixels (bottom-left origin, y up): the bounding box of the
  // element's four corners after scale, rotation and the canvas's mapping.
  Rect screenRect() const;
  // The element's corners in world space (bottom-left, top-left, top-right, bottom-right).
  void worldCorners(vec3 out[4]) const;

  void setAnchoredPosition(vec2 p) { anchoredPosition = p; }
  void setSizeDelta(vec2 s) { sizeDelta = s; }
  // Resizes so the rectangle is `size` along one axis whatever its anchors stretch over.
  void setSizeWithCurrentAnchors(int axis, float size);

  // The nearest canvas on this object or above it; the outermost one.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;
  RectTransform* parentRect() const;

  // Brings this element's Transform (and its ancestors') in line with the layout fields.
  void updateLayout() const;
  // Brings every element of the loaded scenes in line, hidden ones included: one walk, parents
  // first, each element placed once in its parent's rectangle of this walk. The same places
  // as updateLayout on each element in scene order.
  static void layOutAll();

  // Lays out this element and the active ones under it in one walk, parents first, and
  // gives each with its screen rectangle to `visit` (hit-testing walks a whole canvas so),
  // with the rectangle the masks above it clip it to (null when none does).
  using Visit = std::function<void(const RectTransform&, const Rect& screen, const Rect* clip)>;
  void walkActive(const Visit& visit) const;

  static void describe(Describe<RectTransform>& d);

 private:
  static inline int alive_ = 0;
  friend class Canvas;
  friend struct LayoutWalk;
  static void layOutUnder(const GameObject& o, const RectTransform* parent);
  void syncSelf() const;
  void syncWith(const Rect& parentLocal) const;
  mutable vec3 written_{0};
  mutable uint64_t writtenUnder_ = 0;  // the parent's instance id at the last layout
  mutable bool hasWritten_ = false;
  mutable vec2 walkSize_{0};  // the size layOutAll found, for the children it places next
  std::size_t liveIndex_ = 0;  // in the list of live elements layOutAll starts from
};

}  // namespace platform::ui
