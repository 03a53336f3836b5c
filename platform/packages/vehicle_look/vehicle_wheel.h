#pragma once
// A wheel node: rolls about its local X axis by the vehicle's speed over `radius`, and when
// `steered` also yaws about its local Y axis by the vehicle's steer angle. Both turn from the
// pose the node was loaded in, so a wheel may sit tilted (a bike's raked fork); its local X
// must point to the vehicle's right for forwards to roll forwards.
// The look is the VehicleLook named in `look`, else the nearest one among the parents.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/packages/vehicle_look/vehicle_look.h"

namespace platform {

class VehicleWheel : public Behaviour {
 public:
  Ref<VehicleLook> look;
  float radius = 0.35f;  // metres
  bool steered = false;

  // Current roll about the axle, degrees in [0, 360); rolling forwards turns it up.
  float rollAngle() const { return roll_; }

  void awake() override;
  void start() override;
  void lateUpdate() override;

  static void describe(Describe<VehicleWheel>& d);

 private:
  quat rest_{1, 0, 0, 0};
  float roll_ = 0;
};

}  // namespace platform
