#pragma once
// The bike's chase camera: put it on the camera's object and point `target` at the bike. It
// rides a critically damped spring to a spot behind and above the bike, pulls back and looks
// further ahead as the speed rises, and rolls a little with the bike's lean. A sphere cast from
// the bike to that spot keeps it out of walls. Shown again (the rider mounts) or when the bike
// jumps further than `snapDistance` in a frame (placed by the game), it jumps to its spot.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/packages/driving/follow_rig.h"

namespace platform::bike {

class BikeCamera final : public Behaviour {
 public:
  Ref<Transform> target;
  float distance = 4.2f;          // metres behind at a standstill
  float height = 1.7f;            // metres above the bike's origin (the ground line)
  float pullBackPerKmh = 0.014f;  // extra metres behind per km/h
  float maxPullBack = 2.2f;
  float lookHeight = 0.95f;       // the point looked at, above the bike's origin
  float lookAheadPerKmh = 0.025f;
  float leanFollow = 0.15f;       // share of the bike's lean the camera rolls with
  float smoothTime = 0.15f;
  float collisionRadius = 0.25f;
  float snapDistance = 12;        // metres: a jump this long in one frame is a placement, not a ride
  int obstacleMask = -1;

  void setTarget(Transform* t);
  void snap() { rig_.snap(); }
  float roll() const { return roll_; }  // degrees the camera is rolled, positive with a right lean

  void onEnable() override;
  void lateUpdate() override;
  static void describe(Describe<BikeCamera>& d);

 private:
  driving::FollowRig rig_;
  float roll_ = 0;
};

}  // namespace platform::bike
