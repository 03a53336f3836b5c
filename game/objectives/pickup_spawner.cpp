/*
 * Chooses one template from a list and instantiates it at the position and rotation of the enemy's
 * body.
 */
#include "game/objectives/pickup_spawner.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/packages/tactical/tactical_agent.h"

namespace game {

void PickupSpawner::SpawnPickup() {
  int count = static_cast<int>(pickups.size());
  if (count == 0) {
    platform::log::warn("PickupSpawner on " + gameObject().path() + ": no pickups to drop");
    return;
  }
  // A fixed index outside the list also falls back to a random pick: 5 with 3 pickups is replaced,
  // and the new value stays in the field.
  if (isRandom || pickupIndex < 0 || pickupIndex >= count) pickupIndex = platform::Random::range(0, count);
  const platform::Asset<platform::Template>& pickup = pickups[pickupIndex];
  if (!pickup) return;
  auto* agent = getComponent<platform::TacticalAgent>();
  // With a tactical agent, its body gives the place, not this object's own transform.
  platform::Transform& body = agent ? agent->body() : transform();
  platform::instantiate(*pickup, body.position(), body.rotation());
}

void PickupSpawner::describe(platform::Describe<PickupSpawner>& d) {
  d.field("isRandom", &PickupSpawner::isRandom)
      .field("pickupIndex", &PickupSpawner::pickupIndex)
      .field("pickups", &PickupSpawner::pickups)
      .method("SpawnPickup", &PickupSpawner::SpawnPickup);
}

}  // namespace game
