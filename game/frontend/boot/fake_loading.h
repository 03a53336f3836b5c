#pragma once
// A decorative bar that fills by itself; it loads nothing.
#include "platform/core/component.h"
#include "platform/ui/slider.h"

namespace game {

class FakeLoading : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Slider> slider;

  void update() override;

  static void describe(platform::Describe<FakeLoading>& d);
};

}  // namespace game
