#pragma once
// A coin of the open modes: the player's touch awards the level's coin reward once; an
// untouched coin vanishes after autoVanishTime.
#include "platform/core/component.h"
#include "platform/physics/collider.h"

namespace game {

class CoinPicker : public platform::Behaviour {
 public:
  bool once = false;
  float autoVanishTime = 15;

  void onEnable() override;
  void onTriggerEnter(platform::Collider& other) override;

  static void describe(platform::Describe<CoinPicker>& d);
};

}  // namespace game
