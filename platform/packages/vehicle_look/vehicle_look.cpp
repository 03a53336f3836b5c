/*
 * Converts the steer input to a wheel angle and exposes the vehicle's display state to scene data.
 */
#include "platform/packages/vehicle_look/vehicle_look.h"

#include <algorithm>
#include <cmath>

namespace platform {

float VehicleLook::steerAngle() const {
  // A steer of 1.5 counts as 1, and NaN or infinity as straight ahead.
  float s = std::isfinite(steer) ? std::clamp(steer, -1.0f, 1.0f) : 0.0f;
  return s * maxSteerAngle;
}

void VehicleLook::describe(Describe<VehicleLook>& d) {
  d.field("speed", &VehicleLook::speed)
      .field("steer", &VehicleLook::steer)
      .field("braking", &VehicleLook::braking)
      .field("lightsOn", &VehicleLook::lightsOn)
      .field("maxSteerAngle", &VehicleLook::maxSteerAngle);
}

}  // namespace platform
