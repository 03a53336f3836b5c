/*
 * Registers the vehicle display components with the platform; the static flag lets the work happen
 * on the first call only, so calling it again is harmless.
 */
#include "platform/packages/vehicle_look/module.h"

#include "platform/packages/vehicle_look/brake_light.h"
#include "platform/packages/vehicle_look/flashing_light.h"
#include "platform/packages/vehicle_look/rotor.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/packages/vehicle_look/vehicle_wheel.h"

namespace platform::vehicle_look {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<VehicleLook>();
  registerType<VehicleWheel>();
  registerType<FlashingLight>();
  registerType<BrakeLight>();
  registerType<Rotor>();
}

}  // namespace platform::vehicle_look
