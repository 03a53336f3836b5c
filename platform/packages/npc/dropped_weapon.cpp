/*
 * Gives its weapon and ammo by message to the first player that enters the trigger, then destroys
 * itself.
 */
#include "platform/packages/npc/dropped_weapon.h"

#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/physics/collider.h"

namespace platform {

Routine DroppedWeapon::vanishAfter(float seconds) {
  co_await platform::seconds(seconds);
  destroy(&gameObject());
}

void DroppedWeapon::onTriggerEnter(Collider& other) {
  if (taken) return;
  // The collider may belong to a child of the player, so the tag is sought up the parents.
  GameObject* who = &other.gameObject();
  while (who && !who->compareTag("Player")) who = who->parentObject();
  if (!who) return;
  // Set before the messages, so another of the player's colliders cannot collect twice.
  taken = true;
  who->sendMessageUpwards("PickUpWeapon", weaponIndex);
  who->sendMessageUpwards("AddAmmo", ammo);
  destroy(&gameObject());
}

void DroppedWeapon::describe(Describe<DroppedWeapon>& d) {
  d.field("weaponIndex", &DroppedWeapon::weaponIndex)
      .field("ammo", &DroppedWeapon::ammo)
      .field("taken", &DroppedWeapon::taken)
      .method("vanishAfter", &DroppedWeapon::vanishAfter);
}

}  // namespace platform
