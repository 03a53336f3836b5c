#include "game/player/ammo_pickup.h"

#include "game/player/weaponselector.h"
#include "platform/core/transform.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

using namespace platform;

void AmmoPickup::start() { inventory = findObjectOfType<weaponselector>(); }

void AmmoPickup::onTriggerEnter(Collider& other) {
  // Taken once: a second collider of the character entering in the same step counts for nothing.
  if (taken_ || !other.gameObject().compareTag("Player") || !inventory) return;
  taken_ = true;
  collect();
  if (audio) audio->play();
  destroy(&gameObject());
}

void AmmoPickup::describe(Describe<AmmoPickup>& d) {
  d.field("inventory", &AmmoPickup::inventory).field("audio", &AmmoPickup::audio);
}

}  // namespace game
