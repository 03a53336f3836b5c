/*
 * Fires a button's onClick event if it is interactable, and reports whether it did.
 */
#include "platform/ui/button.h"

namespace platform::ui {

bool Button::click() {
  if (!isInteractable()) return false;
  onClick.invoke(*this, "onClick", {});
  return true;
}

void Button::describe(Describe<Button>& d) {
  d.base<Selectable>().field("onClick", &Button::onClick);
}

}  // namespace platform::ui
