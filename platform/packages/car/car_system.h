#pragma once
// Steps the car package once per physics step, after the fixedUpdates and before the Bullet
// step: first every enabled AI driver decides, then every car (enabled or not) runs its
// raycast vehicle. Cars and drivers join when they wake and leave when destroyed, and are
// stepped in that order, so runs repeat exactly.
#include <vector>

#include "platform/core/engine.h"

namespace platform::car {

class CarController;
class CarAIDriver;

class CarSystem final : public System {
 public:
  static constexpr int kOrder = -120;  // before the physics system (-100)
  void physicsStep(float dt) override;

  static void add(CarController* c);
  static void remove(CarController* c);
  static void add(CarAIDriver* d);
  static void remove(CarAIDriver* d);
  static const std::vector<CarController*>& cars();
  static const std::vector<CarAIDriver*>& drivers();
};

}  // namespace platform::car
