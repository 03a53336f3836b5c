#pragma once
// The chase camera: put it on the camera's object and point `target` at the car. It rides a
// critically damped spring to a spot behind and above the car, swings a little into turns,
// pulls back as the speed rises and looks just ahead of the car. A sphere cast from the car
// to that spot keeps it out of walls: where the cast hits, the camera stops short. It follows the
// car where it is drawn this frame (between physics steps), so the car does not judder on screen.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/packages/driving/follow_rig.h"

namespace platform::car {

class CarCamera final : public Behaviour {
 public:
  Ref<Transform> target;
  float distance = 6.5f;         // metres behind at a standstill
  float height = 2.4f;           // metres above the car's origin
  float pullBackPerKmh = 0.012f;  // extra metres behind per km/h
  float maxPullBack = 2.5f;
  float lookHeight = 1.1f;       // the point looked at, above the car's origin
  float lookAheadPerKmh = 0.03f;  // metres ahead of the car the camera looks, per km/h
  float turnLook = 0.35f;        // how far the camera swings to the outside of a turn (per rad/s of yaw)
  float smoothTime = 0.18f;      // the spring's settling time, seconds
  float collisionRadius = 0.3f;
  int obstacleMask = -1;

  void setTarget(Transform* t);
  // Jumps to where the spring is heading (after a teleport or a target change).
  void snap() { rig_.snap(); }

  void lateUpdate() override;
  static void describe(Describe<CarCamera>& d);

 private:
  driving::FollowRig rig_;
};

}  // namespace platform::car
