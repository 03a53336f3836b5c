#pragma once
// Brings the chosen bike to the player: beside the level's spawn point, on whichever side has
// room, then presses the mount button for the player.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_types.h"

namespace platform::ui {
class Button;
}

namespace game {

class BikeSpawn : public platform::Behaviour {
 public:
  // Sideways clearance tested to the left; a quarter of it is how far aside the bike stands.
  float BikeDistance = 4;
  platform::RaycastHit HitRight, HitLeft;  // the two clearance tests of the last placing
  platform::Ref<platform::ui::Button> enterbtn;  // its click handlers run after placing

  void StartSpawn();
  void Spawn();
  // Places `Vehical` beside the current level's spawn point; false when it was not placed
  // (no room on either side, no bike, no spawn point). `height` is not used.
  bool CreatGameObjects(float dis, float height, platform::GameObject* Vehical);

  static void describe(platform::Describe<BikeSpawn>& d);
};

}  // namespace game
