/*
 * Hands a weapon and its ammo to the object tagged Player that touches the trigger, then destroys
 * the pickup's own object; a routine can also destroy it after a delay.
 */
#include "platform/packages/npc/weapon_pickup.h"

#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"

namespace platform {

Routine WeaponPickup::vanishAfter(float seconds) {
  co_await platform::seconds(seconds);
  destroy(&gameObject());
}

void WeaponPickup::onTriggerEnter(Collider& other) {
  if (taken) return;
  // The collider may belong to a child of the player, so the parents are climbed until the tag
  // turns up or the chain ends.
  GameObject* who = &other.gameObject();
  while (who && !who->compareTag("Player")) who = who->parentObject();
  if (!who) return;
  taken = true;
  who->sendMessageUpwards("PickUpWeapon", weaponIndex);
  who->sendMessageUpwards("AddAmmo", ammo);
  destroy(&gameObject());
}

void WeaponPickup::describe(Describe<WeaponPickup>& d) {
  d.field("weaponIndex", &WeaponPickup::weaponIndex)
      .field("ammo", &WeaponPickup::ammo)
      .field("taken", &WeaponPickup::taken)
      .method("vanishAfter", &WeaponPickup::vanishAfter);
}

}  // namespace platform
