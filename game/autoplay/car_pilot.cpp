#include "game/autoplay/car_pilot.h"

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "game/mission/level_manager.h"
#include "game/objectives/check_distance.h"
#include "game/objectives/vehicle_parking_handler.h"
#include "game/state/level_data.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/roads/road_network.h"
#include "platform/physics/rigidbody.h"

namespace game::autoplay {

namespace {
using platform::Input;
using platform::InputSource;
using platform::Transform;
using platform::vec3;

constexpr float kFullLock = 30;       // degrees off the nose that ask for a full turn of the wheel
constexpr float kCruiseKmh = 60;      // on the road towards a bay
constexpr float kChaseKmh = 110;      // after a fleeing vehicle
constexpr double kStuckAfter = 1.5;   // seconds wanting to go and hardly moving
constexpr double kBackOutFor = 1.2;   // seconds of reverse to get clear

float flatDistance(const vec3& a, const vec3& b) { return glm::length(vec3(b.x - a.x, 0, b.z - a.z)); }

bool isDescendant(const Transform* t, const Transform& of) {
  for (; t; t = t->parent())
    if (t == &of) return true;
  return false;
}
}  // namespace

Transform* CarPilot::pickGoal(LevelManager& level, const vec3& at, Aim& kind) const {
  kind = Aim::None;
  LevelData* data = level.level();
  if (!data) return nullptr;
  const Transform& root = data->transform();
  // A bay still to park in: the legs' bays before the one that ends the level, nearest first.
  Transform* bay = nullptr;
  float best = 1e9f;
  for (VehicleParking_Handler* b : platform::findObjectsOfType<VehicleParking_Handler>(false)) {
    if (b->once || b->isAI || !b->isActiveAndEnabled() || !isDescendant(&b->transform(), root)) continue;
    const float d = flatDistance(at, b->transform().position()) + (b->isFinal ? 1e5f : 0.0f);
    if (d < best) {
      best = d;
      bay = &b->transform();
    }
  }
  if (bay) {
    kind = Aim::Bay;
    return bay;
  }
  // A fleeing vehicle not yet run down; one on the road before one in the air, which the car
  // can get under but never stop (once out of the car the player could not catch the other).
  Transform* quarry = nullptr;
  best = 1e9f;
  for (CheckDistance* c : platform::findObjectsOfType<CheckDistance>(false)) {
    if (c->isout || !c->isActiveAndEnabled() || !isDescendant(&c->transform(), root)) continue;
    const float d = flatDistance(at, c->transform().position()) + (c->isHelicopter ? 1e5f : 0.0f);
    if (d < best) {
      best = d;
      quarry = &c->transform();
    }
  }
  if (quarry) kind = Aim::Chase;
  return quarry;
}

void CarPilot::steerAt(const Transform& car, const vec3& aim, float speedKmh, float wantedKmh, double now) {
  const vec3 local = glm::inverse(car.rotation()) * (aim - car.position());
  float steer = std::clamp(glm::degrees(std::atan2(local.x, local.z)) / kFullLock, -1.0f, 1.0f);
  float pedal = 0;  // the vertical axis: forward is throttle, back is brake (and reverse at a standstill)
  if (speedKmh > wantedKmh + 4) pedal = -std::clamp((speedKmh - wantedKmh) / 15, 0.2f, 1.0f);
  else if (wantedKmh > 0.5f) pedal = std::clamp((wantedKmh - speedKmh) / 15 + 0.25f, 0.0f, 1.0f);
  else if (speedKmh > 0.5f) pedal = -1;
  // Aim behind it and slow: a tight turn goes better off the throttle.
  if (local.z < 0 && speedKmh > 25) pedal = std::min(pedal, 0.0f);

  // Held up: wanting to go and hardly moving for a while, it backs out with the wheel the other way.
  if (now < reverseUntil_) {
    Input::setAxis("Vertical", -1, InputSource::Code);
    Input::setAxis("Horizontal", reverseSteer_, InputSource::Code);
    return;
  }
  if (wantedKmh > 5 && std::abs(speedKmh) < 3) {
    if (slowSince_ < 0) slowSince_ = now;
    if (now - slowSince_ > kStuckAfter) {
      slowSince_ = -1;
      reverseUntil_ = now + kBackOutFor;
      reverseSteer_ = steer >= 0 ? -1.0f : 1.0f;
    }
  } else {
    slowSince_ = -1;
  }
  Input::setAxis("Vertical", pedal, InputSource::Code);
  Input::setAxis("Horizontal", steer, InputSource::Code);
}

std::string CarPilot::drive(LevelManager& level) {
  platform::GameObject* carObject = level.cars.empty() ? nullptr : level.cars[0].get();
  auto* car = carObject ? carObject->getComponent<platform::car::CarController>() : nullptr;
  if (!car || !carObject->activeInHierarchy()) return "waiting for the car";
  const Transform& body = carObject->transform();
  const vec3 at = body.position();
  const float speed = car->speed();
  const double now = platform::Time::time();
  if (auto* rb = carObject->getComponent<platform::Rigidbody>(); rb && rb->isKinematic()) {
    // Between legs the car is held where it is: nothing to drive.
    return "wait for the car to be handed back";
  }

  if (goal_ == Goal::Lose) {
    Input::setAxis("Vertical", speed > 0.5f ? -1.0f : 0.0f, InputSource::Code);
    return "stand still with the brake on";
  }

  Aim kind;
  Transform* target = pickGoal(level, at, kind);
  if (!target) {
    Input::setAxis("Vertical", speed > 0.5f ? -1.0f : 0.0f, InputSource::Code);
    return "nothing to drive to";
  }
  if (target != plannedFor_.get()) {
    plannedFor_ = target;
    road_.setGoal(kind == Aim::Chase ? platform::roads::RoadGoal::Chase : platform::roads::RoadGoal::Destination, target);
  }
  const vec3 there = target->position();
  const float distance = flatDistance(at, there);
  const std::string name = target->gameObject().name() == "Bay" && target->parent()
                               ? target->parent()->gameObject().name()
                               : target->gameObject().name();

  if (kind == Aim::Bay && distance < kDirectDistance) {
    // The last stretch straight into the marking; then the brake on until the gauge is full.
    if (distance < kBayStop) {
      Input::setAxis("Vertical", speed > 0.5f ? -1.0f : 0.0f, InputSource::Code);
      Input::setButton("Brake", std::abs(speed) > 0.5f, InputSource::Code);
      return fmt::format("hold in {} while the gauge fills", name);
    }
    steerAt(body, there, speed, std::min(kBayKmh, 3.6f * std::sqrt(2 * 3.0f * distance) + 2), now);
    return fmt::format("roll into {} ({:.0f} m)", name, distance);
  }
  if (kind == Aim::Chase && distance < kDirectDistance) {
    // Close on it: straight at it, flat out, to run it down.
    steerAt(body, there, speed, kChaseKmh, now);
    return fmt::format("ram {} ({:.0f} m)", name, distance);
  }

  const platform::roads::RoadGraph& graph = platform::roads::RoadNetwork::graph();
  vec3 aim = there;
  float wanted = kind == Aim::Chase ? kChaseKmh : kCruiseKmh;
  bool byRoad = false;
  if (!graph.empty()) {
    platform::roads::PilotSettings s;
    s.cruiseKmh = std::min(wanted, car->topSpeed * 0.9f);
    s.lookAhead = 8 + std::max(0.0f, speed) / 3.6f * 0.25f;
    s.directDistance = kDirectDistance;
    s.stopDistance = 0;  // a chase rams, it does not pull up
    const platform::roads::PilotOrder order = road_.think(graph, at, body.forward(), speed,
                                                          carObject->getComponent<platform::Rigidbody>(),
                                                          platform::Time::deltaTime(), s);
    if (order.onRoad && !order.arrived) {
      aim = order.aim;
      wanted = order.kmh;
      byRoad = true;
    }
  }
  steerAt(body, aim, speed, wanted, now);
  return fmt::format("{} {} {} ({:.0f} m)", kind == Aim::Chase ? "chase" : "drive to", name,
                     byRoad ? "by road" : "straight", distance);
}

}  // namespace game::autoplay
