/*
 * Enables the linked box collider on any entry, whoever enters, and does not switch it off again
 * on exit.
 */
#include "game/objectives/edge_climb_trigger_activate.h"

namespace game {

void EdgeClimbTriggerActivate::onTriggerEnter(platform::Collider&) {
  if (triggerToActivate) triggerToActivate->setEnabled(true);
}

void EdgeClimbTriggerActivate::describe(platform::Describe<EdgeClimbTriggerActivate>& d) {
  d.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

}  // namespace game
