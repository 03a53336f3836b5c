#include "game/objectives/player_trigger.h"

#include "game/objectives/objective_link.h"

namespace game {

platform::Ref<PlayerTrigger> PlayerTrigger::currentTrigger;

namespace {
bool playerOrBike(const platform::Collider& c) { return c.compareTag("Player") || c.compareTag("Bike"); }
}  // namespace

void PlayerTrigger::onTriggerEnter(platform::Collider& other) {
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link || link->playerType() == playerType || !playerOrBike(other)) return;
  if (currentTrigger && currentTrigger.get() != this) currentTrigger->gameObject().setActive(true);
  currentTrigger = this;
  link->ButtonsManager(playerType, true);
}

void PlayerTrigger::onTriggerExit(platform::Collider& other) {
  // Hiding the zone (the controller does, while the player rides) ends its pairs too; that is
  // not the player leaving, and the zone must stay current so that it shows again later.
  if (!playerOrBike(other) || !gameObject().activeInHierarchy()) return;
  if (ObjectiveLink* link = ObjectiveLink::current()) link->ButtonsManager(playerType, false);
  currentTrigger = nullptr;
}

void PlayerTrigger::describe(platform::Describe<PlayerTrigger>& d) { d.field("playerType", &PlayerTrigger::playerType); }

}  // namespace game
