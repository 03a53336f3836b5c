#pragma once
// The on-foot officer picks up what fallen gunmen drop. Walking into a dropped gun's trigger
// sends "PickUpWeapon" with the weapon-set entry it is, then "AddAmmo" with the rounds it holds:
// the rounds go into that entry's reserve, and a weapon not yet carried is carried from then on.
//
// Scene data (on the on-foot player's object, beside its WeaponSet):
//   - {type: DroppedWeaponTaker}
#include "platform/core/component.h"

namespace game {

class DroppedWeaponTaker final : public platform::Behaviour {
 public:
  void PickUpWeapon(int entry);
  void AddAmmo(int rounds);
  static void describe(platform::Describe<DroppedWeaponTaker>& d);

 private:
  int entry_ = 0;
};

}  // namespace game
