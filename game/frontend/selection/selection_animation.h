#pragma once
// Slows the idle animation of a displayed model.
#include "platform/anim/animation.h"
#include "platform/core/component.h"

namespace game {

class SelectionAnimation : public platform::Behaviour {
 public:
  platform::Ref<platform::Animation> anim;

  void onEnable() override;

  static void describe(platform::Describe<SelectionAnimation>& d);
};

}  // namespace game
