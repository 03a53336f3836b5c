/*
 * Casts one ray a frame and hands the result to the player's crosshair. The ray starts at the
 * camera, or at this object if none is set, but its direction is this object's forward, so the two
 * need to face the same way.
 */
#include "game/player/change_cross_hair.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

using namespace platform;

namespace game {

void ChangeCrossHair::update() {
  // The screen's centre at depth 0 is the camera's own position.
  vec3 from = myCamera ? myCamera->transform().position() : transform().position();
  // Cleared first, so a miss does not leave last frame's object in the field.
  raycastHit = {};
  bool hit = Physics::raycast(from, transform().forward(), raycastHit, DetectorLength);
  isEnemyDetected = hit && raycastHit.gameObject && raycastHit.gameObject->layer() == 13;
  if (fpsPlayer) fpsPlayer->setCrosshairEnemy(isEnemyDetected);
}

void ChangeCrossHair::describe(Describe<ChangeCrossHair>& d) {
  d.field("fpsPlayer", &ChangeCrossHair::fpsPlayer)
      .field("DetectorLength", &ChangeCrossHair::DetectorLength)
      .field("isEnemyDetected", &ChangeCrossHair::isEnemyDetected)
      .field("myCamera", &ChangeCrossHair::myCamera);
}

}  // namespace game
