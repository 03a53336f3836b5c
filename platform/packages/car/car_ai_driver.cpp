#include "platform/packages/car/car_ai_driver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/roads/road_network.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace platform::car {
namespace {

constexpr float kPlanBraking = 5;  // m/s² the driver plans its braking with
constexpr float kFullLockAngle = 28 * math::kDeg2Rad;
constexpr float kSideRayAngle = 25;

vec3 flat(vec3 v) { return {v.x, 0, v.z}; }
float flatDistance(const vec3& a, const vec3& b) { return glm::length(flat(b - a)); }

// Speed from which a car brakes to `to` km/h within `metres`.
float approachSpeed(float to, float metres) {
  float v = to / 3.6f;
  return 3.6f * std::sqrt(v * v + 2 * kPlanBraking * std::max(0.0f, metres));
}

}  // namespace

void CarAIDriver::describe(Describe<CarAIDriver>& d) {
  d.field("route", &CarAIDriver::route)
      .field("loop", &CarAIDriver::loop)
      .field("target", &CarAIDriver::target)
      .field("cruiseSpeed", &CarAIDriver::cruiseSpeed)
      .field("cornerSpeed", &CarAIDriver::cornerSpeed)
      .field("reachRadius", &CarAIDriver::reachRadius)
      .field("lookAhead", &CarAIDriver::lookAhead)
      .field("chaseStopDistance", &CarAIDriver::chaseStopDistance)
      .field("sensorLength", &CarAIDriver::sensorLength)
      .field("obstacleMask", &CarAIDriver::obstacleMask)
      .field("stuckTime", &CarAIDriver::stuckTime)
      .field("reverseTime", &CarAIDriver::reverseTime)
      .field("useRoads", &CarAIDriver::useRoads)
      .field("destination", &CarAIDriver::destination)
      .field("fleeFrom", &CarAIDriver::fleeFrom)
      .field("followGap", &CarAIDriver::followGap)
      .field("followTime", &CarAIDriver::followTime)
      .field("replanInterval", &CarAIDriver::replanInterval)
      .field("directChaseDistance", &CarAIDriver::directChaseDistance)
      .method("Wander", &CarAIDriver::wander)
      .method("Restart", &CarAIDriver::restart);
}

void CarAIDriver::awake() {
  car_ = getComponent<CarController>();
  if (!car_) log::errorf("{}: CarAIDriver needs a CarController on the same object", gameObject().path());
  pilot_.setSeed(static_cast<uint32_t>(Random::range(1, 1 << 30)));
  CarSystem::add(this);
}

void CarAIDriver::onEnable() {
  if (CarController* c = car_.get()) c->setDriverAttached(true);
}

void CarAIDriver::onDisable() {
  if (CarController* c = car_.get()) {
    c->setDriverAttached(false);
    CarCommand stop;
    stop.brake = c->speed() > 1 ? 1.0f : 0.0f;
    c->drive(stop);
  }
}

void CarAIDriver::onDestroy() { CarSystem::remove(this); }

void CarAIDriver::restart() {
  node_ = 0;
  visited_ = 0;
  laps_ = 0;
  finished_ = false;
  stuckFor_ = reverseLeft_ = 0;
  escapes_ = 0;
  escapedFrom_ = vec3(1e9f);
  dodge_ = 0;
}

void CarAIDriver::driveTo(Transform* place) {
  useRoads = true;
  destination = place;
  target = nullptr;
  fleeFrom = nullptr;
  finished_ = false;
}

void CarAIDriver::wander() {
  useRoads = true;
  destination = target = fleeFrom = nullptr;
  finished_ = false;
}

void CarAIDriver::flee(Transform* from) {
  useRoads = true;
  fleeFrom = from;
  destination = target = nullptr;
  finished_ = false;
}

roads::PilotSettings CarAIDriver::pilotSettings() const {
  roads::PilotSettings s;
  s.cruiseKmh = std::min(cruiseSpeed, car_->topSpeed * 0.95f);
  s.cornerKmh = cornerSpeed;
  s.lookAhead = lookAhead;
  s.planBraking = kPlanBraking;
  s.followGap = followGap;
  s.followTime = followTime;
  s.replanInterval = replanInterval;
  s.directDistance = directChaseDistance;
  s.stopDistance = chaseStopDistance;
  return s;
}

void CarAIDriver::updateRoadGoal() {
  roads::RoadGoal goal = roads::RoadGoal::Wander;
  Transform* subject = nullptr;
  if ((subject = target.get())) goal = roads::RoadGoal::Chase;
  else if ((subject = destination.get())) goal = roads::RoadGoal::Destination;
  else if ((subject = fleeFrom.get())) goal = roads::RoadGoal::Flee;
  if (goal == roadGoal_ && subject == roadSubject_.get()) return;
  roadGoal_ = goal;
  roadSubject_ = subject;
  pilot_.setGoal(goal, subject);
  if (goal != roads::RoadGoal::Destination) finished_ = false;
}

void CarAIDriver::setRoute(std::vector<Ref<Transform>> nodes, bool loopRoute) {
  route = std::move(nodes);
  loop = loopRoute;
  restart();
}

vec3 CarAIDriver::aimPoint(const vec3& pos) const {
  if (Transform* t = target.get()) return t->position();
  if (route.empty()) return pos;
  vec3 p = route[static_cast<std::size_t>(node_)] ? route[static_cast<std::size_t>(node_)]->position() : pos;
  int next = node_ + 1;
  if (next >= static_cast<int>(route.size())) {
    if (!loop) return p;
    next = 0;
  }
  float d = flatDistance(pos, p);
  Transform* n = route[static_cast<std::size_t>(next)].get();
  if (!n || d >= lookAhead) return p;
  vec3 along = flat(n->position() - p);
  float len = glm::length(along);
  if (len < 1e-3f) return p;
  return p + along / len * std::min(len, lookAhead - d);
}

float CarAIDriver::desiredSpeed(const vec3& pos) const {
  CarController* car = car_.get();
  float cruise = std::min(cruiseSpeed, car->topSpeed * 0.95f);
  if (Transform* t = target.get()) return flatDistance(pos, t->position()) < chaseStopDistance ? 0 : cruise;
  if (route.empty()) return 0;
  int count = static_cast<int>(route.size());
  Transform* here = route[static_cast<std::size_t>(node_)].get();
  if (!here) return cruise;
  float d = flatDistance(pos, here->position());
  if (!loop && node_ == count - 1) return std::min(cruise, approachSpeed(0, d - reachRadius * 0.5f));
  int prev = node_ > 0 ? node_ - 1 : (loop ? count - 1 : -1);
  int next = node_ + 1 < count ? node_ + 1 : (loop ? 0 : -1);
  if (prev < 0 || next < 0 || !route[static_cast<std::size_t>(prev)] || !route[static_cast<std::size_t>(next)]) return cruise;
  vec3 in = flat(here->position() - route[static_cast<std::size_t>(prev)]->position());
  vec3 out = flat(route[static_cast<std::size_t>(next)]->position() - here->position());
  if (glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) return cruise;
  float turn = std::acos(std::clamp(glm::dot(glm::normalize(in), glm::normalize(out)), -1.0f, 1.0f)) * math::kRad2Deg;
  float corner = math::lerp(cruise, std::min(cornerSpeed, cruise), turn / 90);
  return std::min(cruise, approachSpeed(corner, d - reachRadius));
}

void CarAIDriver::think(float dt) {
  CarController* car = car_.get();
  if (!car) return;
  Transform& t = transform();
  vec3 pos = t.position();
  float v = car->speed();
  CarCommand cmd;

  vec3 aim;
  float wanted;
  bool byRoad = false;
  if (useRoads) {
    updateRoadGoal();
    float lookAheadNow = lookAhead + std::max(0.0f, v) / 3.6f * 0.2f;  // further ahead the faster it goes
    roads::PilotSettings settings = pilotSettings();
    settings.lookAhead = lookAheadNow;
    roads::PilotOrder order = pilot_.think(roads::RoadNetwork::graph(), pos, t.forward(), v, getComponent<Rigidbody>(), dt, settings);
    if (roadGoal_ == roads::RoadGoal::Destination && order.arrived) finished_ = true;
    if (finished_ || (order.arrived && order.kmh <= 0)) {
      cmd.brake = v > 1 ? 1.0f : 0.0f;
      car->drive(cmd);
      return;
    }
    aim = order.aim;
    wanted = order.kmh;
    byRoad = order.onRoad;
  } else {
    // Progress along the route.
    if (!target && !route.empty() && !finished_) {
      int count = static_cast<int>(route.size());
      for (int guard = 0; guard < count; ++guard) {
        Transform* n = route[static_cast<std::size_t>(node_)].get();
        if (n && flatDistance(pos, n->position()) > reachRadius) break;
        if (n) ++visited_;
        if (++node_ < count) continue;
        if (loop) {
          node_ = 0;
          ++laps_;
        } else {
          node_ = count - 1;
          finished_ = true;
          break;
        }
      }
    }
    if ((finished_ && !target) || (route.empty() && !target)) {
      cmd.brake = v > 1 ? 1.0f : 0.0f;
      car->drive(cmd);
      return;
    }
    aim = aimPoint(pos);
    wanted = desiredSpeed(pos);
  }

  // Steer at the aim point.
  vec3 local = glm::inverse(t.rotation()) * (aim - pos);
  float steer = std::clamp(std::atan2(local.x, local.z) / kFullLockAngle, -1.0f, 1.0f);

  float routeWanted = wanted;
  // Feel ahead: slow for what is straight ahead and go round it on the side it leaves open,
  // edge away from what is to either side.
  Rigidbody* self = getComponent<Rigidbody>();
  float reach = std::max(6.0f, sensorLength * std::abs(v) / std::max(cruiseSpeed, 10.0f));
  vec3 origin = pos + t.up() * 0.7f;
  quat inverse = glm::inverse(t.rotation());
  // On the road the rays look down the lane (towards the aim), not along the nose.
  quat facing = t.rotation();
  if (byRoad) {
    vec3 toAim = aim - pos;
    toAim.y = 0;
    if (glm::length(toAim) > 0.5f) facing = math::lookRotation(glm::normalize(toAim));
  }
  auto feel = [&](float degrees, float* across = nullptr) {
    vec3 dir = facing * (math::angleAxis(degrees, math::kUp) * math::kForward);
    for (const RaycastHit& h : Physics::raycastAll(origin, dir, reach, obstacleMask, QueryTriggerInteraction::Ignore)) {
      if (self && h.rigidbody == self) continue;
      // A vehicle going our way is followed by the pilot, not driven round.
      if (byRoad && h.rigidbody && !h.rigidbody->isKinematic() && glm::dot(h.rigidbody->velocity(), dir) > 2) continue;
      if (std::abs(h.normal.y) > 0.8f) continue;  // ground, a ramp's top: not in the way
      if (across) *across = (inverse * (h.point - pos)).x;  // right of the car's line when positive
      return h.distance;
    }
    return reach + 1;
  };
  float across = 0;
  float ahead = feel(0, &across), left = feel(-kSideRayAngle), right = feel(kSideRayAngle);
  if (ahead <= reach) {
    wanted = std::min(wanted, std::max(0.3f, (ahead - 3) / reach) * wanted);
    // Round the open side; when both are open, the side the obstacle leaves free, else the aim's.
    // The side is kept until the way ahead is clear, so the car does not weave in front of it.
    if (dodge_ == 0 && byRoad) {
      // On the road, past on the left (the kerb is on the right) unless only the right is open.
      dodge_ = left <= reach && right > reach ? 1.0f : -1.0f;
    } else if (dodge_ == 0) {
      if (left <= reach && right > reach) dodge_ = 1;
      else if (right <= reach && left > reach) dodge_ = -1;
      else if (std::abs(across) > 0.2f) dodge_ = across > 0 ? -1.0f : 1.0f;
      else dodge_ = steer >= 0 ? 1.0f : -1.0f;
    }
    steer = dodge_;
    dodgeLeft_ = 0.8f;
  } else {
    // Never turn back towards something beside the nose; keep the side taken a moment longer.
    // On the road the lane keeps the car clear of what lines the street, so only the way round
    // an obstacle counts.
    if (!byRoad && left <= reach) steer = std::max(steer, 0.0f) + 0.8f * (1 - left / reach);
    if (!byRoad && right <= reach) steer = std::min(steer, 0.0f) - 0.8f * (1 - right / reach);
    if (dodge_ != 0) {
      dodgeLeft_ -= dt;
      if (dodgeLeft_ > 0) steer = dodge_ > 0 ? std::max(steer, 0.0f) : std::min(steer, 0.0f);
      else dodge_ = 0;
    }
  }
  cmd.steer = std::clamp(steer, -1.0f, 1.0f);

  if (v > wanted + 3) {
    cmd.brake = math::clamp01((v - wanted) / 12);
  } else if (wanted > 0.5f) {
    cmd.throttle = math::clamp01((wanted - v) / 12 + 0.15f);
  } else if (v > 1) {
    cmd.brake = 1;
  }

  // Pushing against something without moving: back out, swinging the nose the other way.
  if (reverseLeft_ > 0) {
    reverseLeft_ -= dt;
    cmd = {};
    cmd.brake = 1;
    cmd.steer = reverseSteer_;
  } else if (routeWanted > 5 && std::abs(v) < 3) {
    stuckFor_ += dt;
    if (stuckFor_ >= stuckTime) {
      stuckFor_ = 0;
      // Backing out again from about the same spot: further each time, so a tight turn that
      // needs more room than one short shunt gets it.
      if (glm::length(pos - escapedFrom_) < 4) escapes_ = std::min(escapes_ + 1, 3);
      else escapes_ = 0;
      escapedFrom_ = pos;
      reverseLeft_ = reverseTime * static_cast<float>(1 + escapes_);
      reverseSteer_ = steer >= 0 ? -1.0f : 1.0f;
    }
  } else {
    stuckFor_ = 0;
  }
  car->drive(cmd);
}

}  // namespace platform::car
