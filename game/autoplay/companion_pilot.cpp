#include "game/autoplay/companion_pilot.h"

#include <algorithm>
#include <cmath>

#include "fmt/format.h"
#include "game/autoplay/map_reading.h"
#include "game/mission/level_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh.h"
#include "platform/packages/minimap/mini_map_marker.h"

namespace game::autoplay {

namespace {
using platform::Input;
using platform::InputSource;
using platform::vec3;

// What the companion levels put on the screen for the player to press, in the order it matters.
const char* const kLevelButtons[] = {"CatchPrisoner", "ItemButtonOkClicked", "DiffuseBomb"};
// The look axis the bot pushes for a heading error of one degree, and at most (about 280°/s
// with the rig's turn rate: a quick thumb).
constexpr float kTurnPerDegree = 0.06f, kMaxTurn = 4.0f;

float wrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

float yawOf(const vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }

float flatDistance(const vec3& a, const vec3& b) { return glm::length(vec3(a.x - b.x, 0, a.z - b.z)); }

}  // namespace

std::string CompanionPilot::drive(LevelManager& level) {
  finger_.lift();
  platform::GameObject* cat = level.dogplayersetup.get();
  if (!cat || !cat->activeInHierarchy()) return "wait for the big cat";
  if (goal_ == Goal::Lose) return "sit and wait";

  for (const char* button : kLevelButtons)
    if (finger_.tap(button)) return fmt::format("tap {}", button);

  const platform::Transform& body = cat->transform();
  const vec3 feet = body.position();
  platform::MiniMapMarker* objective = nearestMarker(platform::MarkerKind::Objective, feet, body);
  if (!objective) return "nothing on the map to run to";
  const vec3 goal = objective->transform().position();
  const float distance = flatDistance(goal, feet);
  const std::string what = objective->gameObject().name();
  if (distance < kArriveDistance) return fmt::format("wait at {}", what);

  // Round the buildings by the navmesh; straight at it once it is near (it may be running).
  vec3 next = goal;
  platform::NavMeshPath path;
  if (distance > 6 && platform::NavMesh::calculatePath(feet, goal, path) && path.corners.size() >= 2) {
    next = path.corners[1];
    if (flatDistance(next, feet) < 0.6f && path.corners.size() >= 3) next = path.corners[2];
  }
  const float error = wrapDegrees(yawOf(next - feet) - yawOf(body.forward()));
  Input::setAxis("Mouse X", std::clamp(error * kTurnPerDegree, -kMaxTurn, kMaxTurn), InputSource::Code);
  // Far off its line it turns nearly on the spot, then runs.
  float forward = std::abs(error) > 70 ? 0.2f : 1.0f;
  if (distance < 4) forward = std::min(forward, 0.6f);

  const double now = platform::Time::time();
  if (flatDistance(feet, lastPlace_) > 0.5f) {
    lastPlace_ = feet;
    lastHeadway_ = now;
  }
  if (now - lastHeadway_ > 1.5) {
    // Held up by something the navmesh does not know: edge round it, one way then the other.
    sidestep_ = -sidestep_;
    sidestepUntil_ = now + 0.8;
    lastHeadway_ = now;
  }
  float side = now < sidestepUntil_ ? sidestep_ : 0.0f;
  Input::setAxis("Vertical", forward, InputSource::Code);
  Input::setAxis("Horizontal", side, InputSource::Code);
  return fmt::format("run to {} (about {:.0f} m)", what, std::round(distance / 5) * 5);
}

}  // namespace game::autoplay
