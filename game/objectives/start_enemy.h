#pragma once
// On a group of enemies on foot: once the player (on the bike when it is out) comes within 50
// units, every enemy of the group starts hunting the player; then the component switches off.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class StartEnemy : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> Player;
  platform::Ref<platform::Transform> PlayerBike;
  bool starthunt = false;

  void onEnable() override;
  void update() override;
  bool CalculateDistance(platform::Transform& disFrom) const;
  void StartHunt();

  static void describe(platform::Describe<StartEnemy>& d);
};

}  // namespace game
