/*
 * Measures the distance to the player on each update and sets off the NPC brains below this object
 * the first time it is under 50. onEnable looks up the two transforms that update chooses between,
 * and starthunt latches the trigger.
 */
#include "game/objectives/start_enemy.h"

#include "game/objectives/objective_link.h"
#include "platform/packages/npc/npc_brain.h"

namespace game {

void StartEnemy::onEnable() {
  // A lookup that finds nothing leaves the reference as it was, so one set in the scene survives.
  if (platform::GameObject* bike = levelElement(ObjectiveLink::Element::CurrentBike)) PlayerBike = &bike->transform();
  if (platform::GameObject* main = levelElement(ObjectiveLink::Element::PlayerMain)) Player = &main->transform();
}

bool StartEnemy::CalculateDistance(platform::Transform& disFrom) const {
  return glm::distance(transform().position(), disFrom.position()) < 50;
}

void StartEnemy::update() {
  if (starthunt) return;
  // A bike that is missing or inactive gives way to the player on foot; with neither, nothing is
  // measured.
  platform::Transform* from = PlayerBike && PlayerBike->gameObject().activeInHierarchy() ? PlayerBike.get() : Player.get();
  if (from && CalculateDistance(*from)) {
    StartHunt();
    // Outlasts the switch-off in StartHunt: if the component is enabled again, update still
    // returns at once.
    starthunt = true;
  }
}

void StartEnemy::StartHunt() {
  for (platform::NPCBrain* brain : gameObject().getComponentsInChildren<platform::NPCBrain>()) {
    brain->huntingPlayer = true;
    brain->huntPlayer();
  }
  setEnabled(false);
}

void StartEnemy::describe(platform::Describe<StartEnemy>& d) {
  d.field("Player", &StartEnemy::Player)
      .field("PlayerBike", &StartEnemy::PlayerBike)
      .field("starthunt", &StartEnemy::starthunt)
      .method("StartHunt", &StartEnemy::StartHunt);
}

}  // namespace game
