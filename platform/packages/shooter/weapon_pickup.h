#pragma once
// A trigger the player walks into for ammunition or a weapon. It is taken once: whichever of the
// player's colliders arrives first takes it, and the object is hidden.
//
// Scene data:
//   - type: WeaponPickup
//     entry: 2            # the weapon-set entry it feeds (1 … 6)
//     rounds: 60          # into that entry's reserve (up to its most)
//     givesWeapon: false  # also carries the weapon
#include "platform/core/component.h"

namespace platform {

class WeaponPickup final : public Behaviour {
 public:
  int entry = 1;
  int rounds = 30;
  bool givesWeapon = false;
  bool taken = false;

  void onTriggerEnter(Collider& other) override;
  static void describe(Describe<WeaponPickup>& d);
};

}  // namespace platform
