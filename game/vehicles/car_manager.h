#pragma once
// Shows the model of the chosen car (GameManager.CurrentCar counts from 0, unlike the bike).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class CarManager : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::GameObject>> cars;
  void onEnable() override;
  static void describe(platform::Describe<CarManager>& d);
};

}  // namespace game
