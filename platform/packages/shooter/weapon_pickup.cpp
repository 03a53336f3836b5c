/*
 * Feeds a weapon set when a collider of a living player enters, then marks itself taken and hides.
 * A dead player, or a set without the entry, leaves it in place.
 */
#include "platform/packages/shooter/weapon_pickup.h"

#include "platform/core/game_object.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/collider.h"

namespace platform {

void WeaponPickup::onTriggerEnter(Collider& other) {
  if (taken) return;
  ShooterPlayer* player = other.gameObject().getComponentInParent<ShooterPlayer>();
  WeaponSet* set = player && !player->isDead() ? player->weapons() : nullptr;
  if (!set || !set->weapon(entry)) return;
  // A weapon pickup is taken even when the reserve is full; a plain ammunition one then stays.
  if (givesWeapon) set->giveWeapon(entry, rounds);
  else if (set->weapon(entry)->ammo >= set->weapon(entry)->maxAmmo) return;  // left for later
  else set->addAmmo(entry, rounds);
  taken = true;
  gameObject().setActive(false);
}

void WeaponPickup::describe(Describe<WeaponPickup>& d) {
  d.field("entry", &WeaponPickup::entry)
      .field("rounds", &WeaponPickup::rounds)
      .field("givesWeapon", &WeaponPickup::givesWeapon)
      .field("taken", &WeaponPickup::taken);
}

}  // namespace platform
