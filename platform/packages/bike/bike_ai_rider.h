#pragma once
// Rides the BikeController on its object by road (roads::RoadPilot): after a `target` (a chase,
// straight at it once near), else to a `destination` where it stops, else away from `fleeFrom`,
// else wandering the streets. It steers at the pilot's aim, holds the pilot's speed, slows for
// what its ray sees straight ahead and, pushing against something without moving, backs out.
// While enabled it rides the bike (the player's controls are off); disabled, it brakes to a halt.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/packages/roads/road_pilot.h"

namespace platform::bike {

class BikeController;

class BikeAIRider final : public Behaviour {
 public:
  Ref<Transform> target;
  Ref<Transform> destination;
  Ref<Transform> fleeFrom;
  float cruiseSpeed = 60;       // km/h (capped by the bike's top speed)
  float cornerSpeed = 13;       // km/h through a right-angle turn (a bike at speed turns wide)
  float lookAhead = 5;          // metres down the lane aimed at
  float chaseStopDistance = 5;  // metres: close enough to the target to pull up
  float directChaseDistance = 18;
  float followGap = 7;
  float followTime = 1.0f;
  float sensorLength = 12;      // metres the ray ahead reaches at cruising speed
  int obstacleMask = -1;
  float stuckTime = 1.5f;
  float reverseTime = 1.0f;

  void chase(Transform* t);
  void rideTo(Transform* place);
  void wander();
  void flee(Transform* from);
  bool arrived() const { return arrived_; }
  bool reversing() const { return reverseLeft_ > 0; }
  const roads::RoadPilot& pilot() const { return pilot_; }

  // One physics step's decision (the BikeSystem calls it before the bike steps).
  void think(float dt);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  static void describe(Describe<BikeAIRider>& d);

 private:
  void updateGoal();

  Ref<BikeController> bike_;
  roads::RoadPilot pilot_;
  roads::RoadGoal goal_ = roads::RoadGoal::None;
  Ref<Transform> subject_;
  bool arrived_ = false;
  bool playerWasRiding_ = false;
  float stuckFor_ = 0;
  float reverseLeft_ = 0;
};

}  // namespace platform::bike
