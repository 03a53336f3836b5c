/*
 * Copies ownership from the store into the weapon set, in awake() if the set has entries by then,
 * otherwise with one more try in start().
 */
#include "game/player/set_weapon.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/store/store.h"

namespace game {

using namespace platform;

bool SetWeapon::apply() {
  if (!wB || wB->weaponCount() == 0) return false;
  // Flags are only ever set, so weapons already carried stay carried. Numbers with no entry in the
  // set are skipped.
  for (int n = 1; n <= maxWeapon; ++n)
    if (Store::getInt("Gun" + std::to_string(n), 0) == 1)
      if (Weapon* w = wB->weapon(n)) w->haveWeapon = true;
  return true;
}

void SetWeapon::awake() { applied_ = apply(); }

void SetWeapon::start() {
  if (!applied_) applied_ = apply();
}

void SetWeapon::describe(Describe<SetWeapon>& d) { d.field("maxWeapon", &SetWeapon::maxWeapon).field("wB", &SetWeapon::wB); }

}  // namespace game
