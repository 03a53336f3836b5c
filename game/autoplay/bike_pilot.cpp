#include "game/autoplay/bike_pilot.h"

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "game/autoplay/map_reading.h"
#include "game/mission/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/packages/bike/bike_controller.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/nav/nav_mesh.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace game::autoplay {

namespace {
using platform::Input;
using platform::InputSource;
using platform::vec3;

constexpr float kFullSteer = 25 * platform::math::kDeg2Rad;  // bars over for an aim this far off
constexpr float kCruiseKmh = 70;
constexpr float kCornerKmh = 18;
constexpr float kPlanBraking = 4;     // m/s² it plans its slowing for corners with
constexpr float kDirectDistance = 22;  // nearer than this a chase goes straight at its quarry
constexpr float kGunmanDismount = 28;  // gunmen on foot are fought on foot: it gets off this far out

float wrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

float yawOf(const vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }

float flatDistance(const vec3& a, const vec3& b) { return glm::length(vec3(a.x - b.x, 0, a.z - b.z)); }

// The point `metres` down a path from its first corner (its last corner when it is shorter).
vec3 pointAlong(const std::vector<vec3>& corners, float metres) {
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const float leg = flatDistance(corners[i - 1], corners[i]);
    if (leg >= metres && leg > 0) return corners[i - 1] + (corners[i] - corners[i - 1]) * (metres / leg);
    metres -= leg;
  }
  return corners.back();
}

// The nearest red dot that is a vehicle (`people` false) or a person on foot (`people` true), as
// a player tells a car on the map from a man: by how it moves and what it is.
platform::MiniMapMarker* nearestEnemy(bool people, const vec3& from, const platform::Transform& self) {
  platform::MiniMapMarker* best = nullptr;
  float bestDistance = 1e9f;
  for (platform::MiniMapMarker* m : platform::MiniMapMarker::enabledMarkers()) {
    if (!m->shown() || m->kind != platform::MarkerKind::Enemy) continue;
    const platform::Transform& t = m->transform();
    if (&t == &self || t.isChildOf(&self)) continue;
    if ((m->gameObject().getComponent<platform::NPCBrain>() != nullptr) != people) continue;
    const float d = flatDistance(t.position(), from);
    if (d < bestDistance) {
      bestDistance = d;
      best = m;
    }
  }
  return best;
}

}  // namespace

std::string BikePilot::drive(LevelManager& level) {
  finger_.lift();
  platform::GameObject* bikeObject = level.CurrentBike.get();
  auto* bike = bikeObject ? bikeObject->getComponent<platform::bike::BikeController>() : nullptr;
  if (!bike || !bikeObject->activeInHierarchy()) return "wait for the bike";
  if (goal_ == Goal::Lose) {
    if (bike->speed() > 1) Input::setAxis("Vertical", -1, InputSource::Code);
    return "sit on the bike and wait";
  }

  platform::Transform& t = bikeObject->transform();
  const vec3 pos = t.position();
  const float kmh = bike->speed();
  // A fleeing vehicle first, then the place the objective names, then gunmen on foot, who are
  // ridden up to and fought on foot.
  platform::MiniMapMarker* quarry = nearestEnemy(false, pos, t);
  platform::MiniMapMarker* objective = quarry ? nullptr : nearestMarker(platform::MarkerKind::Objective, pos, t);
  platform::MiniMapMarker* gunman = quarry || objective ? nullptr : nearestEnemy(true, pos, t);
  platform::MiniMapMarker* goal = quarry ? quarry : objective ? objective : gunman;
  if (!goal) {
    if (kmh > 1) Input::setAxis("Vertical", -1, InputSource::Code);
    return "nothing on the map to ride to";
  }
  platform::Transform* target = &goal->transform();
  const float distance = flatDistance(target->position(), pos);
  const std::string what = goal->gameObject().name();

  if (!quarry && distance < (gunman ? kGunmanDismount : kArriveDistance)) {
    if (kmh > 2) {
      Input::setAxis("Vertical", -1, InputSource::Code);
      return fmt::format("pull up at {}", what);
    }
    // Whatever is to be done there is done on foot.
    finger_.tap("MakeMeAShooter");
    return fmt::format("get off at {}", what);
  }

  // The way there along the streets (the navmesh covers the roads and pavements): aim a little
  // way down it, and plan the speed so each sharp corner within braking range is taken slowly.
  const float ahead = 4 + std::max(0.0f, kmh) / 3.6f * 0.35f;
  vec3 aim = target->position();
  float wanted = kCruiseKmh;
  platform::NavMeshPath path;
  // Near and in plain sight, a chase goes straight at its quarry.
  platform::RaycastHit between;
  const bool direct = quarry && distance < kDirectDistance &&
                      (!platform::Physics::linecast(pos + platform::math::kUp * 0.8f, target->position() + platform::math::kUp * 0.8f,
                                                    between, -1, platform::QueryTriggerInteraction::Ignore) ||
                       (between.transform && (between.transform == target || between.transform->isChildOf(target))));
  if (!direct && platform::NavMesh::calculatePath(pos, target->position(), path) && path.corners.size() >= 2) {
    aim = pointAlong(path.corners, ahead);
    float travelled = flatDistance(pos, path.corners[1]);
    for (std::size_t i = 1; i + 1 < path.corners.size() && travelled < 60; ++i) {
      const vec3 in = path.corners[i] - path.corners[i - 1], out = path.corners[i + 1] - path.corners[i];
      const float turn = std::abs(wrapDegrees(yawOf(out) - yawOf(in)));
      if (turn > 30) {
        const float corner = turn > 60 ? kCornerKmh : (kCornerKmh + kCruiseKmh) * 0.5f;
        // v² = vc² + 2 a d, in km/h from m/s.
        const float vc = corner / 3.6f;
        wanted = std::min(wanted, std::sqrt(vc * vc + 2 * kPlanBraking * travelled) * 3.6f);
      }
      travelled += glm::length(vec3(out.x, 0, out.z));
    }
  }
  if (quarry) wanted = std::min(wanted, std::max(30.0f, distance * 3));  // close in, not ram
  else if (objective) wanted = std::min(wanted, 10 + distance * 2);     // pull up at the objective
  else wanted = std::min(wanted, 10 + std::max(0.0f, distance - kGunmanDismount) * 2);
  const vec3 local = glm::inverse(t.rotation()) * (aim - pos);
  const float offAim = std::atan2(local.x, local.z);
  float steer = std::clamp(offAim / kFullSteer, -1.0f, 1.0f);
  // The way on lies well off the front wheel (a junction overshot, a quarry that turned): slow
  // to corner speed first, or the lock left at speed carries it on the wrong way.
  const float offDegrees = std::abs(glm::degrees(offAim));
  if (offDegrees > 20)
    wanted = std::min(wanted, kCornerKmh + (kCruiseKmh - kCornerKmh) * std::max(0.0f, 1 - (offDegrees - 20) / 40));

  auto* self = bikeObject->getComponent<platform::Rigidbody>();
  // What is straight ahead slows it (a car going our way is the chase).
  vec3 dir = aim - pos;
  dir.y = 0;
  if (glm::length(dir) > 0.5f) {
    dir = glm::normalize(dir);
    // Only as far as the aim: past a corner the ray would meet the buildings round it.
    const float reach = std::min(std::max(6.0f, std::abs(kmh) / 3.6f * 1.2f), glm::length(vec3(aim.x - pos.x, 0, aim.z - pos.z)) + 2);
    for (const platform::RaycastHit& h : platform::Physics::raycastAll(pos + platform::math::kUp * 0.8f, dir, reach, -1,
                                                                        platform::QueryTriggerInteraction::Ignore)) {
      if (h.rigidbody == self || std::abs(h.normal.y) > 0.8f) continue;
      if (h.transform && (h.transform == target || h.transform->isChildOf(target))) break;
      if (h.rigidbody && !h.rigidbody->isKinematic() && glm::dot(h.rigidbody->velocity(), dir) > 2) continue;
      wanted = std::min(wanted, std::max(0.0f, (h.distance - 3) / reach) * wanted);
      break;
    }
  }

  const double now = platform::Time::time();
  float pedal = 0;
  if (now < reverseUntil_) {
    // Run into something: back out with the bars the other way.
    pedal = -1;
    steer = reverseSteer_;
  } else {
    if (kmh > wanted + 3) pedal = -std::clamp((kmh - wanted) / 12, 0.0f, 1.0f);
    // Never a full-throttle launch: the front lifts, and a bike steers by its front wheel.
    else if (wanted > 0.5f) pedal = std::min(0.85f, std::clamp((wanted - kmh) / 10 + 0.1f, 0.0f, 1.0f));
    else if (kmh > 1) pedal = -1;
    // Going nowhere with somewhere to go: run into something, or held by it.
    if (std::abs(kmh) < 2) {
      if (stuckSince_ < 0) stuckSince_ = now;
      if (now - stuckSince_ > 1.5) {
        stuckSince_ = -1;
        reverseUntil_ = now + 1.0;
        reverseSteer_ = steer >= 0 ? -1.0f : 1.0f;
      }
    } else {
      stuckSince_ = -1;
    }
  }
  Input::setAxis("Vertical", pedal, InputSource::Code);
  Input::setAxis("Horizontal", steer, InputSource::Code);
  // In round figures, so the log gets a line when the ride changes, not every frame.
  return fmt::format("{} {} (about {:.0f} m, {:.0f} km/h)", quarry ? "chase" : gunman ? "ride up to" : "ride to", what,
                     std::round(distance / 5) * 5, std::round(kmh / 10) * 10);
}

}  // namespace game::autoplay
