#pragma once
// Steps the bike package once per physics step, after the fixedUpdates and before the Bullet
// step: first every enabled AI rider decides, then every bike steps, each in the order they
// woke, so runs repeat exactly.
#include <vector>

#include "platform/core/engine.h"

namespace platform::bike {

class BikeController;
class BikeAIRider;

class BikeSystem final : public System {
 public:
  static constexpr int kOrder = -119;  // with the cars, before the physics system (-100)
  void physicsStep(float dt) override;

  static void add(BikeController* b);
  static void remove(BikeController* b);
  static const std::vector<BikeController*>& bikes();
  static void add(BikeAIRider* r);
  static void remove(BikeAIRider* r);
};

}  // namespace platform::bike
