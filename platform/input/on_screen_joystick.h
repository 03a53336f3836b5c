#pragma once
// The on-screen stick of the touch layout. A press on its area grabs it; dragging moves the
// handle up to `movementRange` canvas units from the centre and writes the two named axes
// (each -1..1, the pair inside the unit circle); letting go returns both to 0. The stick follows
// only the finger that grabbed it: other fingers on the screen neither move nor release it.
//
// The movement stick also tells the progress store whether it is held: key "prsssing" reads 1
// while it is held and 0 otherwise. It checks once a frame and writes only when the stored value
// differs, so anything that resets the key while the stick is held is corrected next frame.
//
// A floating stick (`floating`) takes its centre from where the thumb lands anywhere on its area
// (the left half of the screen, say) and moves its drawn ring (`base`, a child anchored at the
// area's centre) there; letting go puts the ring back where it rests. The same stick on the
// right half, writing the look axes, is the drag-anywhere look.
//
// Scene data (the object needs a raycast-target Image for its area):
//   - type: OnScreenJoystick
//     horizontalAxis: Horizontal
//     verticalAxis: Vertical
//     movementRange: 120
//     handle: "@stick_knob:RectTransform"
//     floating: false
//     base: "@stick_ring:RectTransform"  # moved to the thumb when floating
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/pointer.h"

namespace platform::ui {
class RectTransform;
}

namespace platform {

class OnScreenJoystick final : public Behaviour, public ui::PointerHandler {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float movementRange = 100;  // canvas units
  Ref<ui::RectTransform> handle;
  bool storePressing = true;  // off for sticks that are not the movement stick
  bool floating = false;
  Ref<ui::RectTransform> base;

  static constexpr const char* kPressingKey = "prsssing";

  bool held() const { return held_; }
  // The screen point the stick measures from: its area's centre, or where a floating stick was
  // grabbed.
  vec2 centre() const;
  vec2 value() const { return value_; }
  // The pointer holding it, while held.
  ui::PointerId pointer() const { return pointer_; }

  void onPointerDown(const ui::PointerEvent& e) override;
  void onDrag(const ui::PointerEvent& e) override;
  void onPointerUp(const ui::PointerEvent& e) override;
  bool acceptsPointer() const override { return isActiveAndEnabled(); }

  void update() override;
  void onDisable() override;

  static void describe(Describe<OnScreenJoystick>& d);

 private:
  void moveTo(vec2 screen);
  void placeBase(vec2 screen);
  void release();
  void writeAxes();
  void writePressing();

  bool held_ = false;
  ui::PointerId pointer_ = ui::kPrimaryPointer;
  vec2 value_{0};
  vec2 grabbedAt_{0};
  vec2 baseRest_{0};
  bool baseMoved_ = false;
};

}  // namespace platform
