#pragma once
// Drives the CarController on its object: along a route of scene nodes (round and round when
// `loop`, else once, braking to a stop at the last node) or after a `target` (a chase, which
// wins over the route while set). It aims a look-ahead distance down the route, slows before
// sharp corners, feels ahead with three rays (obstacleMask) to brake and swerve, and backs out
// when it has been pushing against something without moving.
//
// With `useRoads` it finds its way on the scene's road network instead (the RoadPieces; see
// roads::RoadPilot): in its lane, slowing for corners and behind the vehicle ahead. A `target`
// is chased by road (straight at it once near), else it drives to `destination` and stops, else
// it keeps away from `fleeFrom`, else it wanders the streets as traffic.
//
// While enabled it owns the car's commands (the player's controls are ignored); disabled, it
// lets go and the car brakes to a halt.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/packages/roads/road_pilot.h"

namespace platform::car {

class CarController;

class CarAIDriver final : public Behaviour {
 public:
  std::vector<Ref<Transform>> route;
  bool loop = true;
  Ref<Transform> target;         // chase this instead of following the route
  float cruiseSpeed = 70;        // km/h on straights (capped by the car's top speed)
  float cornerSpeed = 25;        // km/h through a right-angle corner
  float reachRadius = 4;         // metres: a node counts as visited inside it
  float lookAhead = 8;           // metres down the route to aim at
  float chaseStopDistance = 6;   // metres: close enough to the target to brake
  float sensorLength = 14;       // metres ahead the obstacle rays reach at cruising speed
  int obstacleMask = -1;         // layers the rays see
  float stuckTime = 1.5f;        // seconds pushing without moving before backing out
  float reverseTime = 1.2f;      // seconds of backing out
  bool useRoads = false;         // find the way on the road network
  Ref<Transform> destination;    // by road: drive here and stop
  Ref<Transform> fleeFrom;       // by road: keep away from this
  float followGap = 9;           // metres, centre to centre, behind the vehicle ahead at a standstill
  float followTime = 1.2f;       // seconds of gap per m/s of the vehicle ahead
  float replanInterval = 1;      // seconds between a road chase's plans
  float directChaseDistance = 20;  // by road: closer than this, straight at the target

  // ---- State ----
  int currentNode() const { return node_; }
  int nodesVisited() const { return visited_; }  // every node reached, laps included
  int laps() const { return laps_; }
  bool finished() const { return finished_; }    // a once route is done
  bool reversing() const { return reverseLeft_ > 0; }
  // Starts the route again from its first node.
  void restart();
  void setRoute(std::vector<Ref<Transform>> nodes, bool loopRoute);
  void setTarget(Transform* t) { target = t; }
  // By road (these switch useRoads on): to a place, as traffic, away from a pursuer.
  void driveTo(Transform* place);
  void wander();
  void flee(Transform* from);
  const roads::RoadPilot& pilot() const { return pilot_; }

  // One physics step's decision (the CarSystem calls it before the car steps).
  void think(float dt);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<CarAIDriver>& d);

 private:
  vec3 aimPoint(const vec3& pos) const;
  float desiredSpeed(const vec3& pos) const;  // km/h
  roads::PilotSettings pilotSettings() const;
  // The road goal the fields ask for, given to the pilot when it changes.
  void updateRoadGoal();

  Ref<CarController> car_;
  int node_ = 0;
  int visited_ = 0;
  int laps_ = 0;
  bool finished_ = false;
  float stuckFor_ = 0;
  float reverseLeft_ = 0;
  int escapes_ = 0;         // backings out in a row from about the same spot
  vec3 escapedFrom_{1e9f};  // where the last began
  float reverseSteer_ = 0;
  float dodge_ = 0;  // the side taken round what is ahead: -1 left, 1 right, 0 none
  float dodgeLeft_ = 0;  // seconds the side is kept once the way ahead is clear
  roads::RoadPilot pilot_;
  roads::RoadGoal roadGoal_ = roads::RoadGoal::None;
  Ref<Transform> roadSubject_;
};

}  // namespace platform::car
