/*
 * Lets the player's collider take the box once, passes any rounds to the weapon in hand, plays the
 * sound and destroys the object. collect relies on onTriggerEnter having checked that inventory is
 * set.
 */
#include "game/player/ammo_pickup.h"

#include "game/player/generic_shooter.h"
#include "game/player/weaponselector.h"
#include "platform/core/transform.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

using namespace platform;

// Overwrites any inventory set in the scene. While it is null, onTriggerEnter returns early and
// the box stays.
void AmmoPickup::start() { inventory = findObjectOfType<weaponselector>(); }

void AmmoPickup::collect() {
  if (rounds <= 0) return;
  GameObject* shown = nullptr;
  // The index may lie outside the list or point at an empty slot; shown then stays null and the
  // box is used up without adding rounds.
  if (inventory->currentweapon >= 0 && inventory->currentweapon < static_cast<int>(inventory->Weapons.size()))
    if (auto& w = inventory->Weapons[static_cast<std::size_t>(inventory->currentweapon)]) shown = &w->gameObject();
  if (auto* gun = shown ? shown->getComponent<genericShooter>() : nullptr) gun->pickAmmo(rounds);
}

void AmmoPickup::onTriggerEnter(Collider& other) {
  // Taken once: a second collider of the character entering in the same step counts for nothing.
  if (taken_ || !other.gameObject().compareTag("Player") || !inventory) return;
  taken_ = true;
  // Virtual, so a derived pickup can change what is given and keep the single take, the sound and
  // the removal.
  collect();
  if (audio) audio->play();
  destroy(&gameObject());
}

void AmmoPickup::describe(Describe<AmmoPickup>& d) {
  d.field("inventory", &AmmoPickup::inventory).field("audio", &AmmoPickup::audio).field("rounds", &AmmoPickup::rounds);
}

}  // namespace game
