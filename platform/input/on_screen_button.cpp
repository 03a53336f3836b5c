#include "platform/input/on_screen_button.h"

#include "platform/input/input.h"

namespace platform {

void OnScreenButton::onPointerDown(const ui::PointerEvent&) {
  if (held_ || buttonName.empty()) return;
  held_ = true;
  heldName_ = buttonName;
  Input::setButton(heldName_, true, InputSource::OnScreen);
}

void OnScreenButton::onPointerUp(const ui::PointerEvent&) {
  if (!held_) return;
  held_ = false;
  Input::setButton(heldName_, false, InputSource::OnScreen);
}

void OnScreenButton::onDisable() { onPointerUp({}); }

void OnScreenButton::describe(Describe<OnScreenButton>& d) { d.field("buttonName", &OnScreenButton::buttonName); }

}  // namespace platform
