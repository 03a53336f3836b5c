#pragma once
// An on/off switch: a click flips isOn, shows `graphic` while on and fires onValueChanged
// (bound methods taking one argument get the new state).
#include "platform/ui/binding.h"
#include "platform/ui/selectable.h"

namespace platform::ui {

class Toggle final : public Selectable {
 public:
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);

  void awake() override;
  void onPointerClick(const PointerEvent&) override;

  static void describe(Describe<Toggle>& d);

 private:
  void showGraphic();
  bool isOn_ = true;
};

}  // namespace platform::ui
