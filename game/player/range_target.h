#pragma once
// A target of the firing range: it stands up when its lane starts, falls flat when a shot (or a
// blast) strikes it, and tells its lane. A moving target slides between its start and `travel`
// (an offset in its parent's space) while it stands.
//
// Scene data (on the target's hinge object, with a kinematic Rigidbody so its collider follows it
// as it falls and slides; the collider is on it or a child):
//   - type: RangeTarget
//     travel: [0, 0, 0]        # zero: a pop-up target that stays put
//     travelSpeed: 2           # metres a second
//     upAngle: 0               # hinge angle standing (Euler x, degrees)
//     downAngle: -90           # fallen flat
//     startUp: false
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace game {

class RangeLane;

class RangeTarget final : public platform::Behaviour {
 public:
  platform::vec3 travel{0};
  float travelSpeed = 2;
  float upAngle = 0;
  float downAngle = -90;
  bool startUp = false;
  platform::Ref<RangeLane> lane;
  bool standing = false;
  int knockdowns = 0;

  void Damage(float amount);
  void raise();
  void lower();

  void awake() override;
  void update() override;
  static void describe(platform::Describe<RangeTarget>& d);

 private:
  platform::vec3 home_{0};
  float along_ = 0;
  int direction_ = 1;
  float angle_ = 0;
};

}  // namespace game
