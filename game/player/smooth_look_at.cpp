/*
 * Points the node at its destination's current position every frame, snapping to it with no
 * easing.
 */
#include "game/player/smooth_look_at.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

using namespace platform;

namespace game {

void smoothLookAt::start() {
  // A tagged enemy replaces a destination set by the scene, which survives only if none is found.
  if (GameObject* enemy = GameObject::findWithTag("Enemy")) destination = &enemy->transform();
}

void smoothLookAt::update() {
  if (destination) transform().lookAt(*destination);
}

void smoothLookAt::describe(Describe<smoothLookAt>& d) { d.field("destination", &smoothLookAt::destination); }

}  // namespace game
