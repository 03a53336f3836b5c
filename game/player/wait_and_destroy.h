#pragma once
// Removes its object `waitTime` seconds after it first runs (tracers, impact marks, debris).
//
// Scene data:
//   - type: waitAndDestroy
//     waitTime: 5
#include "platform/core/component.h"

namespace game {

class waitAndDestroy final : public platform::Behaviour {
 public:
  float waitTime = 5;

  void start() override;
  static void describe(platform::Describe<waitAndDestroy>& d);
};

}  // namespace game
