/*
 * Turns a road pilot's aim point and speed into throttle, brake and steer for the BikeController
 * on the same object. think() settles the goal from the three public references, asks the pilot
 * for an order, trims the speed for obstacles and hands the result to BikeController::ride().
 * goal_ and subject_ remember what the pilot was last told, so it hears of changes only.
 */
#include "platform/packages/bike/bike_ai_rider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/packages/bike/bike_controller.h"
#include "platform/packages/bike/bike_system.h"
#include "platform/packages/roads/road_network.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace platform::bike {
namespace {

// An aim this far to the side asks for full lock; 12.5 degrees asks for half.
constexpr float kFullSteerAngle = 25 * math::kDeg2Rad;

}  // namespace

void BikeAIRider::describe(Describe<BikeAIRider>& d) {
  d.field("target", &BikeAIRider::target)
      .field("destination", &BikeAIRider::destination)
      .field("fleeFrom", &BikeAIRider::fleeFrom)
      .field("cruiseSpeed", &BikeAIRider::cruiseSpeed)
      .field("cornerSpeed", &BikeAIRider::cornerSpeed)
      .field("lookAhead", &BikeAIRider::lookAhead)
      .field("chaseStopDistance", &BikeAIRider::chaseStopDistance)
      .field("directChaseDistance", &BikeAIRider::directChaseDistance)
      .field("followGap", &BikeAIRider::followGap)
      .field("followTime", &BikeAIRider::followTime)
      .field("sensorLength", &BikeAIRider::sensorLength)
      .field("obstacleMask", &BikeAIRider::obstacleMask)
      .field("stuckTime", &BikeAIRider::stuckTime)
      .field("reverseTime", &BikeAIRider::reverseTime)
      .method("Wander", &BikeAIRider::wander);
}

void BikeAIRider::awake() {
  bike_ = getComponent<BikeController>();
  if (!bike_) log::errorf("{}: BikeAIRider needs a BikeController on the same object", gameObject().path());
  pilot_.setSeed(static_cast<uint32_t>(Random::range(1, 1 << 30)));
  BikeSystem::add(this);
}

void BikeAIRider::onEnable() {
  if (BikeController* b = bike_.get()) {
    playerWasRiding_ = b->readInput;
    b->readInput = false;
  }
}

void BikeAIRider::onDisable() {
  if (BikeController* b = bike_.get()) {
    b->readInput = playerWasRiding_;
    BikeCommand stop;
    stop.brake = b->speed() > 1 ? 1.0f : 0.0f;
    b->ride(stop);
  }
}

void BikeAIRider::onDestroy() { BikeSystem::remove(this); }

// The other references are cleared because updateGoal() ranks target over destination over
// fleeFrom, so a leftover target would win. A null argument leaves the rider wandering.
void BikeAIRider::chase(Transform* t) {
  target = t;
  destination = fleeFrom = nullptr;
}
void BikeAIRider::rideTo(Transform* place) {
  destination = place;
  target = fleeFrom = nullptr;
}
void BikeAIRider::wander() { target = destination = fleeFrom = nullptr; }
void BikeAIRider::flee(Transform* from) {
  fleeFrom = from;
  target = destination = nullptr;
}

void BikeAIRider::updateGoal() {
  roads::RoadGoal goal = roads::RoadGoal::Wander;
  Transform* subject = nullptr;
  if ((subject = target.get())) goal = roads::RoadGoal::Chase;
  else if ((subject = destination.get())) goal = roads::RoadGoal::Destination;
  else if ((subject = fleeFrom.get())) goal = roads::RoadGoal::Flee;
  // The public references may be written directly between steps, since they are compared here with
  // the last ones used. arrived_ stays set until the goal or its subject changes.
  if (goal == goal_ && subject == subject_.get()) return;
  goal_ = goal;
  subject_ = subject;
  arrived_ = false;
  pilot_.setGoal(goal, subject);
}

void BikeAIRider::think(float dt) {
  BikeController* bike = bike_.get();
  if (!bike) return;
  updateGoal();
  Transform& t = transform();
  vec3 pos = t.position();
  float v = bike->speed();
  roads::PilotSettings s;
  // The bike's drive fades to nothing at topSpeed, so the pilot is given at most 95 % of it: 57
  // km/h for a top of 60.
  s.cruiseKmh = std::min(cruiseSpeed, bike->topSpeed * 0.95f);
  s.cornerKmh = cornerSpeed;
  s.lookAhead = lookAhead + std::max(0.0f, v) / 3.6f * 0.2f;
  s.followGap = followGap;
  s.followTime = followTime;
  s.directDistance = directChaseDistance;
  s.stopDistance = chaseStopDistance;
  s.laneWidth = 3;
  s.pastCorner = 3;  // a bike turns wide: it starts its turn earlier
  Rigidbody* self = getComponent<Rigidbody>();
  roads::PilotOrder order = pilot_.think(roads::RoadNetwork::graph(), pos, t.forward(), v, self, dt, s);
  if (goal_ == roads::RoadGoal::Destination && order.arrived) arrived_ = true;
  BikeCommand cmd;
  if (arrived_ || (order.arrived && order.kmh <= 0)) {
    // Held at a standstill the brake makes the controller paddle backwards, so it is released by 1
    // km/h.
    cmd.brake = v > 1 ? 1.0f : 0.0f;
    bike->ride(cmd);
    return;
  }
  vec3 local = glm::inverse(t.rotation()) * (order.aim - pos);
  float steer = std::clamp(std::atan2(local.x, local.z) / kFullSteerAngle, -1.0f, 1.0f);
  float wanted = order.kmh;
  // Straight ahead, towards the aim: slow for what is in the way (vehicles going our way are
  // the pilot's to follow).
  vec3 dir = order.aim - pos;
  dir.y = 0;
  if (glm::length(dir) > 0.5f) {
    dir = glm::normalize(dir);
    // Reach shrinks with speed, 12 m at 60 km/h and 6 m at 30 with the defaults, but not below 5
    // m.
    float reach = std::max(5.0f, sensorLength * std::abs(v) / std::max(cruiseSpeed, 10.0f));
    for (const RaycastHit& h : Physics::raycastAll(pos + math::kUp * 0.8f, dir, reach, obstacleMask, QueryTriggerInteraction::Ignore)) {
      // Skips the bike itself and surfaces within about 37 degrees of level, such as road and
      // ramps.
      if (h.rigidbody == self || std::abs(h.normal.y) > 0.8f) continue;
      if (h.rigidbody && !h.rigidbody->isKinematic() && glm::dot(h.rigidbody->velocity(), dir) > 2) continue;
      // Speed falls to nothing 3 m short of the obstacle: a hit at 9 m with a 12 m reach halves
      // it.
      wanted = std::min(wanted, std::max(0.0f, (h.distance - 3) / reach) * wanted);
      break;
    }
  }
  // A 3 km/h margin keeps brake and throttle from alternating; 6 km/h over gives half brake.
  if (v > wanted + 3) cmd.brake = math::clamp01((v - wanted) / 12);
  // Never a full-throttle launch: the front would lift, and a bike steers by its front wheel.
  else if (wanted > 0.5f) cmd.throttle = std::min(0.85f, math::clamp01((wanted - v) / 10 + 0.1f));
  else if (v > 1) cmd.brake = 1;
  cmd.steer = steer;
  // Pushing against something without moving: paddle back with the bars the other way.
  if (reverseLeft_ > 0) {
    reverseLeft_ -= dt;
    // Brake from rest is the controller's backward paddle, and opposite lock swings the nose
    // towards the aim while rolling back.
    cmd = {};
    cmd.brake = 1;
    cmd.steer = steer >= 0 ? -1.0f : 1.0f;
  } else if (order.kmh > 5 && std::abs(v) < 2) {
    // Judged by the pilot's order, not the obstacle-trimmed speed, so a rider halted before a wall
    // also backs out after stuckTime.
    stuckFor_ += dt;
    if (stuckFor_ >= stuckTime) {
      stuckFor_ = 0;
      reverseLeft_ = reverseTime;
    }
  } else {
    stuckFor_ = 0;
  }
  bike->ride(cmd);
}

}  // namespace platform::bike
