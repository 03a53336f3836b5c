/*
 * Turns look input into a pitch angle held in rotationY and eases the node toward it. start() has
 * to store the rest rotation first, because update() builds its target from it. A kick adds
 * offsetY to both rotationY and totalOffsetY each frame until maxKickback is reached, and the
 * settling step takes it back out of both whenever resetDelay is not running.
 */
#include "game/player/camerarotate.h"

#include <algorithm>
#include <cmath>

#include "game/player/playerrotate.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace game {

using namespace platform;

void camerarotate::start() { originalRotation = transform().localRotation(); }

void camerarotate::update() {
  if (Time::timeScale() < 0.2f) return;
  const float dt = Time::deltaTime();
  if (Input::getKey("escape")) stop = !stop;
  placePointer(lockPointer, stop);
  const bool aiming = Input::getButton("Aim") || Input::getAxisRaw("Aim") > 0.1f;
  sensitivityY = aiming ? aimSens : normalSens;
  idleSway = aiming ? 0.0f : 0.01f;
  const float look = Input::getAxisRaw("Mouse Y");
  rotationY += look * sensitivityY;

  // The settling step never exceeds the kick still outstanding, so the view does not sink below
  // where it began. At 12 degrees a second and a 0.02 s frame it is 0.24, but only 0.1 when 0.1 is
  // left.
  float r = std::clamp(resetSpeed * dt, 0.0f, std::max(totalOffsetY, 0.0f));
  if (resetDelay > 0) {
    resetDelay = std::clamp(resetDelay - dt, 0.0f, resetDelay);
    r = 0;
  }
  if (totalOffsetY < maxKickback) {
    totalOffsetY += offsetY;
  } else {
    offsetY = 0;
    resetDelay *= 0.5f;
  }
  // The limits apply before the kick is added, so a kick can pass maximumY until the next update
  // clamps it.
  rotationY = clampAngle(rotationY, minimumY, maximumY) + offsetY - r;
  // Pulling down against the kick counts as settling it, so that part is not taken back a second
  // time.
  if (look * sensitivityY < 0) totalOffsetY += look * sensitivityY;
  rotationY += std::sin(Time::time()) * idleSway;
  totalOffsetY = std::max(totalOffsetY - r, 0.0f);

  tRotation = originalRotation * math::angleAxis(rotationY, vec3{-1, 0, 0});
  quat q = math::slerp(transform().localRotation(), tRotation, aimEasing(totalOffsetY, smoothFactor, dt));
  vec3 now = transform().localEulerAngles();
  transform().setLocalEulerAngles({math::eulerAngles(q).x, now.y, now.z});
}

void camerarotate::describe(Describe<camerarotate>& d) {
  d.field("sensitivityY", &camerarotate::sensitivityY)
      .field("minimumY", &camerarotate::minimumY)
      .field("maximumY", &camerarotate::maximumY)
      .field("rotationY", &camerarotate::rotationY)
      .field("aimSens", &camerarotate::aimSens)
      .field("normalSens", &camerarotate::normalSens)
      .field("stop", &camerarotate::stop)
      .field("offsetY", &camerarotate::offsetY)
      .field("totalOffsetY", &camerarotate::totalOffsetY)
      .field("resetSpeed", &camerarotate::resetSpeed)
      .field("resetDelay", &camerarotate::resetDelay)
      .field("maxKickback", &camerarotate::maxKickback)
      .field("smoothFactor", &camerarotate::smoothFactor)
      .field("idleSway", &camerarotate::idleSway)
      .field("lockPointer", &camerarotate::lockPointer);
}

}  // namespace game
