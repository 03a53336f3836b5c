/*
 * Joins two messages into one pickup: the first stores the entry and the second uses it, so they
 * must arrive in that order.
 */
#include "game/player/dropped_weapon_taker.h"

#include "platform/core/game_object.h"
#include "platform/packages/shooter/weapon_set.h"

using namespace platform;

namespace game {

void DroppedWeaponTaker::PickUpWeapon(int entry) { entry_ = entry; }

void DroppedWeaponTaker::AddAmmo(int rounds) {
  auto* set = getComponent<WeaponSet>();
  Weapon* weapon = set ? set->weapon(entry_) : nullptr;
  if (!weapon) return;
  if (weapon->haveWeapon)
    set->addAmmo(entry_, rounds);
  else
    set->giveWeapon(entry_, rounds);
  // Back to entry 0, which is where rounds sent without a new PickUpWeapon go.
  entry_ = 0;
}

void DroppedWeaponTaker::describe(Describe<DroppedWeaponTaker>& d) {
  d.method("PickUpWeapon", &DroppedWeaponTaker::PickUpWeapon).method("AddAmmo", &DroppedWeaponTaker::AddAmmo);
}

}  // namespace game
