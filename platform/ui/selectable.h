#pragma once
// The common part of widgets the player operates (Button, Slider, Toggle, ScrollRect is not
// one): the interactable switch, the canvas groups above it, and the colour tint of the
// target graphic by state.
#include <span>

#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace platform::ui {

enum class Transition { None, ColourTint };
inline std::span<const EnumName> enumNames(Transition) {
  static const EnumName names[] = {{"None", 0}, {"ColourTint", 1}};
  return names;
}

class Selectable : public Behaviour, public PointerHandler {
 public:
  Transition transition = Transition::ColourTint;
  Ref<Graphic> targetGraphic;
  Colour normalColour{1, 1, 1, 1};
  Colour pressedColour{0.78f, 0.78f, 0.78f, 1};
  Colour disabledColour{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Active, enabled, interactable, and no canvas group above says otherwise.
  bool isInteractable() const;
  bool pressed() const { return pressed_; }

  void awake() override;
  void onEnable() override { applyTint(); }
  void onDisable() override;
  void lateUpdate() override { applyTint(); }

  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  bool acceptsPointer() const override { return isActiveAndEnabled(); }

  static void describe(Describe<Selectable>& d);

 protected:
  void applyTint();
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace platform::ui
