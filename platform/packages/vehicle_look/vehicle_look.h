#pragma once
// What a vehicle shows of how it is driven, set each frame by whatever drives it (the car or
// bike controller, an AI driver, a cut-scene): road speed, steering, braking and the police
// lights. The parts under it read it after the frame's updates: VehicleWheel turns and steers
// the wheels, FlashingLight runs the light bar, BrakeLight lights the tail lamps.
#include "platform/core/component.h"

namespace platform {

class VehicleLook : public Behaviour {
 public:
  float speed = 0;           // metres per second along the vehicle's forward axis (negative reversing)
  float steer = 0;           // -1 full left .. 1 full right
  bool braking = false;
  bool lightsOn = false;     // the light bar flashes
  float maxSteerAngle = 30;  // degrees the steered wheels turn at full steer

  // The steered wheels' yaw in degrees for the current steer (clamped to -1..1).
  float steerAngle() const;

  static void describe(Describe<VehicleLook>& d);
};

}  // namespace platform
