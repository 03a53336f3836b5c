#pragma once
// A grenade on the ground: as AmmoPickup, and the weapon selector carries one grenade more.
//
// Scene data (beside a trigger collider):
//   - type: grenadepickup
//     audio: "@pickup_sound:AudioSource"
#include "game/player/ammo_pickup.h"

namespace game {

class grenadepickup final : public AmmoPickup {
 public:
  static void describe(platform::Describe<grenadepickup>& d);

 protected:
  void collect() override;
};

}  // namespace game
