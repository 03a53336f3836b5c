#pragma once
// A button: a press and release on it (or `click()` from code and scenario scripts) calls its
// onClick bindings and listeners, unless it is hidden, disabled or not interactable.
#include "platform/ui/binding.h"
#include "platform/ui/selectable.h"

namespace platform::ui {

class Button final : public Selectable {
 public:
  Event<> onClick;

  // Presses the button as a tap would; returns whether it reacted.
  bool click();

  void onPointerClick(const PointerEvent&) override { click(); }

  static void describe(Describe<Button>& d);
};

}  // namespace platform::ui
