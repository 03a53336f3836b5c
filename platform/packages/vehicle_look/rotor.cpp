/*
 * Turns a node a little further each frame about a fixed local axis, measured from the rotation it
 * had in awake.
 */
#include "platform/packages/vehicle_look/rotor.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace platform {

void Rotor::awake() {
  rest_ = transform().localRotation();
  float length = glm::length(axis);
  if (!(length > 1e-6f) || !std::isfinite(length)) {
    log::warnf("{}: Rotor axis ({}, {}, {}) has no direction; it spins about its up axis", gameObject().path(), axis.x,
               axis.y, axis.z);
    unitAxis_ = vec3{0, 1, 0};
  } else {
    unitAxis_ = axis / length;
  }
}

void Rotor::lateUpdate() {
  float r = std::isfinite(rate) ? rate : 0.0f;
  // At 4 turns per second a 0.02 s frame adds 28.8 degrees; wrapping keeps the float precise.
  angle_ = std::fmod(angle_ + r * 360.0f * Time::deltaTime(), 360.0f);
  if (angle_ < 0) angle_ += 360.0f;
  if (angle_ >= 360.0f) angle_ = 0;  // a tiny negative remainder rounds up to a whole turn
  // Rebuilt from the rest pose each frame, so rounding errors do not pile up in the node's
  // rotation.
  transform().setLocalRotation(rest_ * glm::angleAxis(angle_ * math::kDeg2Rad, unitAxis_));
}

void Rotor::describe(Describe<Rotor>& d) { d.field("rate", &Rotor::rate).field("axis", &Rotor::axis); }

}  // namespace platform
