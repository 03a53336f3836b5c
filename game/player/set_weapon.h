#pragma once
// Marks the levels' on-foot player's weapons as carried from the keys "Gun1" … "Gun<maxWeapon>":
// where "Gun<n>" reads 1, entry n of the shooter character's weapon set is carried. Nothing in
// the game writes these keys; a store edited by hand, or a later feature, does.
//
// Scene data:
//   - type: SetWeapon
//     maxWeapon: 6
//     wB: "@player:WeaponSet"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class WeaponSet;
}

namespace game {

class SetWeapon final : public platform::Behaviour {
 public:
  int maxWeapon = 0;
  // The shooter character's weapons, one entry each (the package keeps them in one set).
  platform::Ref<platform::WeaponSet> wB;

  void awake() override;
  void start() override;
  static void describe(platform::Describe<SetWeapon>& d);

 private:
  bool apply();
  bool applied_ = false;
};

}  // namespace game
