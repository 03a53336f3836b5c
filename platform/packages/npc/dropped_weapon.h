#pragma once
// A gun lying on the ground. The player walking into its trigger picks it up: the player's
// object (or the nearest parent that listens) hears "PickUpWeapon" with `weaponIndex`, then
// "AddAmmo" with `ammo`, and the pickup is gone. vanishAfter(t) removes it after t seconds of
// game time if nobody took it.
//
// Scene data:
//   - {type: DroppedWeapon, weaponIndex: 2, ammo: 30}
#include "platform/core/component.h"

namespace platform {

class DroppedWeapon final : public Behaviour {
 public:
  int weaponIndex = 0;
  int ammo = 0;
  bool taken = false;

  // Destroys the pickup after `seconds` of game time (a routine on the pickup: hiding it stops
  // the wait).
  Routine vanishAfter(float seconds);

  void onTriggerEnter(Collider& other) override;

  static void describe(Describe<DroppedWeapon>& d);
};

}  // namespace platform
