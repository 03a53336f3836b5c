#pragma once
// Fades, locks or lets the pointer through a whole subtree of the interface. Groups nest:
// alphas multiply, and one non-interactable or non-blocking group above an element is enough,
// unless a group on the way up says ignoreParentGroups.
#include "platform/core/component.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

class CanvasGroup final : public Behaviour {
 public:
  Fraction alpha{1};
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  float getAlpha() const { return alpha; }
  void setAlpha(float a) { alpha = Fraction(a); }

  // The enabled groups on `object` and above it, as they apply.
  static float groupAlpha(const GameObject& object);
  static bool groupsAllowInteraction(const GameObject& object);
  static bool groupsBlockRaycasts(const GameObject& object);

  static void describe(Describe<CanvasGroup>& d);
};

}  // namespace platform::ui
