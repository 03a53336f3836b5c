/*
 * Puts a player character into climbing mode while it touches the trigger, by writing straight
 * into its playercontroller. Enter and stay share one path that refreshes the ladder data each
 * time; exit only clears the climbing flag.
 */
#include "game/player/ladder_volume.h"

#include "game/player/playercontroller.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"

namespace game {

using namespace platform;

namespace {
playercontroller* climber(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return nullptr;
  return other.gameObject().getComponent<playercontroller>();
}
}  // namespace

void LadderVolume::onTriggerEnter(Collider& other) { onTriggerStay(other); }

void LadderVolume::onTriggerStay(Collider& other) {
  playercontroller* pc = climber(other);
  if (!pc) return;
  const Transform& t = transform();
  // The climber is held on the ladder's line at its own height, in front of the rungs.
  vec3 facing = t.forward();
  // Steps back against the facing: a ladder at x 2, z 5 facing +z with a distance of 0.45 holds
  // the climber at x 2, z 4.55.
  vec3 line = t.position() - facing * pullDistance;
  pc->ladderposition = {line.x, pc->transform().position().y, line.z};
  pc->ladderforward = facing;
  pc->climbdirection = t.up();
  pc->climbladder = true;
}

void LadderVolume::onTriggerExit(Collider& other) {
  if (playercontroller* pc = climber(other)) pc->climbladder = false;
}

void LadderVolume::describe(Describe<LadderVolume>& d) { d.field("pullDistance", &LadderVolume::pullDistance); }

}  // namespace game
