/*
 * Turns the interactable switch, the pressed flag and the canvas groups above into one tint on the
 * target graphic. applyTint works the colour out afresh on each call, and lateUpdate repeats it,
 * so a change in a group or a colour field shows without anyone notifying the widget.
 */
#include "platform/ui/selectable.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace platform::ui {

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
  applyTint();
}

bool Selectable::isInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::groupsAllowInteraction(gameObject());
}

void Selectable::awake() {
  // A widget without a named target graphic tints its own image.
  if (targetGraphic.unset())
    if (auto* g = getComponent<Graphic>()) targetGraphic = g;
  applyTint();
}

void Selectable::onDisable() {
  pressed_ = false;
  // Written directly because applyTint would pick disabledColour for an inactive component.
  if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColourTint) g->tint = normalColour;
}

void Selectable::onPointerDown(const PointerEvent&) {
  if (isInteractable()) pressed_ = true;
  applyTint();
}

void Selectable::onPointerUp(const PointerEvent&) {
  // Cleared without asking isInteractable, so a widget blocked during a press does not stay
  // pressed.
  pressed_ = false;
  applyTint();
}

void Selectable::applyTint() {
  if (transition != Transition::ColourTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  // Disabled is tested first: a canvas group can block the widget while pressed_ is still true.
  g->tint = !isInteractable() ? disabledColour : pressed_ ? pressedColour : normalColour;
}

void Selectable::describe(Describe<Selectable>& d) {
  d.field("interactable", &Selectable::interactable_)
      .field("transition", &Selectable::transition)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColour", &Selectable::normalColour)
      .field("pressedColour", &Selectable::pressedColour)
      .field("disabledColour", &Selectable::disabledColour)
      .method("SetInteractable", &Selectable::setInteractable);
}

}  // namespace platform::ui
