#pragma once
// Removes its object a short while after it is shown (effects and one-shot props).
#include "platform/core/component.h"

namespace game {

class DestroyMe : public platform::Behaviour {
 public:
  float duration = 0.2f;

  void onEnable() override;

  static void describe(platform::Describe<DestroyMe>& d);
};

}  // namespace game
