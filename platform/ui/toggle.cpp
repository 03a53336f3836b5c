/*
 * Holds an on/off state that a click flips while the widget is interactable, and mirrors it by
 * enabling or disabling the linked graphic.
 */
#include "platform/ui/toggle.h"

#include "platform/core/game_object.h"

namespace platform::ui {

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  showGraphic();
}

void Toggle::setIsOn(bool on) {
  // Compared before the store below overwrites isOn_; setting the same state again redraws but
  // fires no event.
  bool changed = on != isOn_;
  setIsOnWithoutNotify(on);
  if (changed) onValueChanged.invoke(*this, "onValueChanged", isOn_, isOn_);
}

void Toggle::awake() {
  Selectable::awake();
  showGraphic();
}

void Toggle::onPointerClick(const PointerEvent&) {
  if (isInteractable()) setIsOn(!isOn_);
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::describe(Describe<Toggle>& d) {
  d.base<Selectable>()
      .field("isOn", &Toggle::isOn_)
      .field("graphic", &Toggle::graphic)
      .field("onValueChanged", &Toggle::onValueChanged)
      .method("SetIsOn", &Toggle::setIsOn);
}

}  // namespace platform::ui
