#include "platform/packages/vehicle_look/vehicle_wheel.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace platform {

void VehicleWheel::awake() { rest_ = transform().localRotation(); }

void VehicleWheel::start() {
  if (!look) look = gameObject().getComponentInParent<VehicleLook>(true);
  if (!look) log::warnf("{}: VehicleWheel finds no VehicleLook on its object or its parents", gameObject().path());
  if (!(radius > 0.01f)) {
    log::warnf("{}: VehicleWheel radius {} is too small; the wheel uses 0.35 m", gameObject().path(), radius);
    radius = 0.35f;
  }
}

void VehicleWheel::lateUpdate() {
  if (!look) return;
  float speed = std::isfinite(look->speed) ? look->speed : 0.0f;
  // Distance rolled over the radius is the angle turned; kept within one turn so it never
  // loses precision on a long drive.
  roll_ = std::fmod(roll_ + speed * Time::deltaTime() / radius * math::kRad2Deg, 360.0f);
  if (roll_ < 0) roll_ += 360.0f;
  if (roll_ >= 360.0f) roll_ = 0;  // a tiny negative remainder rounds up to a whole turn
  quat q = glm::angleAxis(roll_ * math::kDeg2Rad, vec3{1, 0, 0});
  if (steered) q = glm::angleAxis(look->steerAngle() * math::kDeg2Rad, vec3{0, 1, 0}) * q;
  transform().setLocalRotation(rest_ * q);
}

void VehicleWheel::describe(Describe<VehicleWheel>& d) {
  d.field("look", &VehicleWheel::look).field("radius", &VehicleWheel::radius).field("steered", &VehicleWheel::steered);
}

}  // namespace platform
