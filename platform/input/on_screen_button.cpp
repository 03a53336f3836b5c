/*
 * Turns a pointer press on the widget into a held named button in Input. Lifting the finger and
 * disabling the widget both end in release(), which does nothing once held_ is false, so one press
 * sends one let-go.
 */
#include "platform/input/on_screen_button.h"

#include "platform/input/input.h"

namespace platform {

void OnScreenButton::onPointerDown(const ui::PointerEvent& e) {
  if (held_ || buttonName.empty()) return;
  held_ = true;
  pointer_ = e.pointerId;
  heldName_ = buttonName;
  Input::setButton(heldName_, true, InputSource::OnScreen);
}

void OnScreenButton::onPointerUp(const ui::PointerEvent& e) {
  // Only the finger that pressed it lets it go.
  if (!held_ || e.pointerId != pointer_) return;
  release();
}

void OnScreenButton::release() {
  if (!held_) return;
  held_ = false;
  Input::setButton(heldName_, false, InputSource::OnScreen);
}

void OnScreenButton::onDisable() { release(); }

void OnScreenButton::describe(Describe<OnScreenButton>& d) { d.field("buttonName", &OnScreenButton::buttonName); }

}  // namespace platform
