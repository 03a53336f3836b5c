#pragma once
// Steps every bike once per physics step, after the fixedUpdates and before the Bullet step,
// in the order the bikes woke, so runs repeat exactly.
#include <vector>

#include "platform/core/engine.h"

namespace platform::bike {

class BikeController;

class BikeSystem final : public System {
 public:
  static constexpr int kOrder = -119;  // with the cars, before the physics system (-100)
  void physicsStep(float dt) override;

  static void add(BikeController* b);
  static void remove(BikeController* b);
  static const std::vector<BikeController*>& bikes();
};

}  // namespace platform::bike
