#pragma once
// A zone that offers a mode change (the car or the bike button) while the player is inside.
#include "game/state/player_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

class PlayerTrigger : public platform::Behaviour {
 public:
  PlayerType playerType = PlayerType::Car;
  // The zone the player is in, or none.
  static platform::Ref<PlayerTrigger> currentTrigger;

  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;

  static void describe(platform::Describe<PlayerTrigger>& d);
};

}  // namespace game
