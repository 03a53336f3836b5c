#pragma once
// Shows the model of the chosen bike (GameManager.CurrentBike counts from 1).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class BikeManager : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::GameObject>> bikes;
  void onEnable() override;
  static void describe(platform::Describe<BikeManager>& d);
};

}  // namespace game
