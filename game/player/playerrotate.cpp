/*
 * Accumulates look input into a yaw angle and eases the body towards it. The angle is measured
 * from originalRotation, taken in start() and replaced while climbing, so both must be read
 * together. A kick offset is added to the angle and wound back over time, and it also feeds the
 * easing step. Leaving the component destroyed releases the pointer.
 */
#include "game/player/playerrotate.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace game {

using namespace platform;

float clampAngle(float a, float min, float max) {
  // Wraps once at most: 370 becomes 10, the same heading, so default limits allow endless turning.
  if (a < -360) a += 360;
  if (a > 360) a -= 360;
  return std::clamp(a, min, max);
}

float aimEasing(float totalOffset, float smoothFactor, float dt) {
  float v = totalOffset * smoothFactor;
  float k = v < 1 ? 1 : v > smoothFactor ? smoothFactor : v;
  // With smoothFactor 0.2 and no offset, dt 0.02 gives 2.5, capped to 1: the body reaches its
  // target at once.
  return std::min(1.0f, k * dt * 25 / smoothFactor);
}

void placePointer(bool lock, bool stop) {
  Input::setCursorLocked(lock && !stop);
  if (stop) Input::setCursorVisible(true);
}

void playerrotate::start() { originalRotation = transform().localRotation(); }

void playerrotate::update() {
  // Below quarter speed, as in a pause, neither the view nor the pointer state changes.
  if (Time::timeScale() < 0.25f) return;
  const float dt = Time::deltaTime();
  if (Input::getKey("escape")) stop = !stop;
  placePointer(lockPointer, stop);
  const bool aiming = Input::getButton("Aim") || Input::getAxisRaw("Aim") > 0.1f;
  sensitivityX = aiming ? aimSens : normalSens;
  const float look = Input::getAxisRaw("Mouse X");
  rotationX += look * sensitivityX;

  // Steps back towards zero by at most resetSpeed × dt; the clamp stops it from overshooting.
  float r = totalOffsetX > 0 ? std::clamp(resetSpeed * dt, 0.0f, totalOffsetX)
                             : std::clamp(-resetSpeed * dt, totalOffsetX, 0.0f);
  if (resetDelay > 0) {
    resetDelay = std::clamp(resetDelay - dt, 0.0f, resetDelay);
    // No settling happens while the delay is running.
    r = 0;
  }
  if (Random::value() < 0.5f) offsetX = -offsetX;
  if ((totalOffsetX >= 0 && totalOffsetX < maxKickback) || (totalOffsetX > -maxKickback && totalOffsetX <= 0))
    totalOffsetX += offsetX;
  else
    resetDelay *= 0.5f;
  rotationX = clampAngle(rotationX, minimumX, maximumX) + offsetX - r;
  if (look * 3 < 0) totalOffsetX += look * sensitivityX;
  totalOffsetX = std::max(totalOffsetX - r, 0.0f);

  if (climbing) {
    vec3 f{ladderforward.x, 0, ladderforward.z};
    ladderrotation = glm::length(f) > 1e-5f ? math::lookRotation(glm::normalize(f), math::kUp) : transform().localRotation();
    // Rebasing on the ladder's facing with rotationX at 0 means turning resumes from there
    // afterwards, without a jump to the old heading.
    tRotation = originalRotation = ladderrotation;
    rotationX = 0;
  } else {
    tRotation = originalRotation * math::angleAxis(rotationX, math::kUp);
  }
  transform().setLocalRotation(math::slerp(transform().localRotation(), tRotation, aimEasing(totalOffsetX, smoothFactor, dt)));
}

void playerrotate::onDestroy() { Input::setCursorLocked(false); }

void playerrotate::describe(Describe<playerrotate>& d) {
  d.field("sensitivityX", &playerrotate::sensitivityX)
      .field("minimumX", &playerrotate::minimumX)
      .field("maximumX", &playerrotate::maximumX)
      .field("rotationX", &playerrotate::rotationX)
      .field("aimSens", &playerrotate::aimSens)
      .field("normalSens", &playerrotate::normalSens)
      .field("climbing", &playerrotate::climbing)
      .field("stop", &playerrotate::stop)
      .field("offsetX", &playerrotate::offsetX)
      .field("totalOffsetX", &playerrotate::totalOffsetX)
      .field("resetSpeed", &playerrotate::resetSpeed)
      .field("resetDelay", &playerrotate::resetDelay)
      .field("maxKickback", &playerrotate::maxKickback)
      .field("smoothFactor", &playerrotate::smoothFactor)
      .field("ladderforward", &playerrotate::ladderforward)
      .field("lockPointer", &playerrotate::lockPointer);
}

}  // namespace game
