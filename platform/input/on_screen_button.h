#pragma once
// A named button of the touch layout: held while a press on its area lasts, so the game reads
// it through Input::getButton / getButtonDown / getButtonUp like any other control. It belongs
// to the finger that pressed it until that finger lifts; other fingers neither press nor
// release it meanwhile.
//
// Scene data (the object needs a raycast-target Image for its area):
//   - type: OnScreenButton
//     buttonName: Fire
#include <string>

#include "platform/core/component.h"
#include "platform/ui/pointer.h"

namespace platform {

class OnScreenButton final : public Behaviour, public ui::PointerHandler {
 public:
  std::string buttonName;

  bool held() const { return held_; }
  // The pointer holding it, while held.
  ui::PointerId pointer() const { return pointer_; }

  void onPointerDown(const ui::PointerEvent& e) override;
  void onPointerUp(const ui::PointerEvent& e) override;
  bool acceptsPointer() const override { return isActiveAndEnabled() && !buttonName.empty(); }

  // A button hidden while pressed lets go, or its control would stay held for ever.
  void onDisable() override;

  static void describe(Describe<OnScreenButton>& d);

 private:
  void release();

  bool held_ = false;
  ui::PointerId pointer_ = ui::kPrimaryPointer;
  std::string heldName_;  // the name pressed, should the scene rename it meanwhile
};

}  // namespace platform
