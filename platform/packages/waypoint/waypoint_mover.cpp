/*
 * Drives a node from waypoint to waypoint by spending a distance budget each frame. play()
 * validates the list, places the node and sets next_ to 1; update() then walks legs and asks
 * advanceIndex() for the following index. Both index the raw list, so a single unset entry blocks
 * or ends the run. paused_ is set only while moving_ is true, and finished_ only when a Once path
 * runs out.
 */
#include "platform/packages/waypoint/waypoint_mover.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace platform {
namespace {
constexpr float kArrived = 1e-5f;
// Enough for any path in one frame without letting a zero-length loop spin for ever.
constexpr int kMaxLegsPerFrame = 1024;
}  // namespace

// Resolved on each call, so a target changed in mid-run takes effect on the next update.
Transform& WaypointMover::moved() const { return target ? *target.get() : transform(); }

int WaypointMover::validCount() const {
  int n = 0;
  for (auto& w : waypoints)
    if (w) ++n;
  return n;
}

void WaypointMover::play() {
  // Cleared before the checks, so a refused play() also ends a run already under way.
  moving_ = paused_ = finished_ = false;
  // Three entries with one unset give 2 against 3 and are refused, since later code dereferences
  // entries unchecked.
  if (validCount() < 2 || waypoints.size() != static_cast<std::size_t>(validCount())) {
    if (!warned_)
      log::warnf("WaypointMover on {}: needs at least two waypoints, all of them set ({} of {}); it stays put",
                 gameObject().path(), validCount(), waypoints.size());
    warned_ = true;
    return;
  }
  moved().setPosition(waypoints[0]->position());
  next_ = 1;
  direction_ = 1;
  moving_ = true;
  if (faceMotion) {
    vec3 d = waypoints[1]->position() - waypoints[0]->position();
    // Normalizing a zero-length vector would give NaN, so coincident first waypoints leave the
    // rotation alone.
    if (glm::length(d) > kArrived) moved().setRotation(math::lookRotation(glm::normalize(d)));
  }
}

void WaypointMover::pause() {
  if (moving_) paused_ = true;
}
void WaypointMover::resume() { paused_ = false; }
void WaypointMover::stop() { moving_ = paused_ = false; }

bool WaypointMover::advanceIndex() {
  const int last = static_cast<int>(waypoints.size()) - 1;
  switch (mode) {
    case WaypointMode::Loop:
      next_ = next_ == last ? 0 : next_ + 1;
      return true;
    case WaypointMode::PingPong:
      // Turns round before stepping, so an end waypoint is not visited twice running: with three
      // waypoints next_ goes 1, 2, 1, 0, 1.
      if (next_ + direction_ > last || next_ + direction_ < 0) direction_ = -direction_;
      next_ += direction_;
      return true;
    case WaypointMode::Once:
      if (next_ == last) return false;
      ++next_;
      return true;
  }
  return false;
}

void WaypointMover::start() {
  if (playOnStart) play();
}

void WaypointMover::update() {
  if (!moving_ || paused_) return;
  // Waypoints can vanish between frames. finished_ stays false here, which tells this stop from a
  // completed Once path.
  if (validCount() != static_cast<int>(waypoints.size())) {
    log::warnf("WaypointMover on {}: a waypoint is gone; it stops", gameObject().path());
    moving_ = false;
    return;
  }
  Transform& node = moved();
  vec3 at = node.position();
  // With speed 4 and a 0.5 s frame the budget is 2; a waypoint 0.5 away uses part of it and 1.5
  // goes into the next leg. A zero or negative budget skips the loop.
  float budget = speed * Time::deltaTime();
  vec3 heading{0};
  // Distance left over at a waypoint carries on to the next, so timing does not depend on frames.
  for (int legs = 0; budget > 0 && legs < kMaxLegsPerFrame; ++legs) {
    vec3 goal = waypoints[static_cast<std::size_t>(next_)]->position();
    vec3 to = goal - at;
    float dist = glm::length(to);
    // Keeps the last leg that had a real length, so coincident waypoints neither divide by zero
    // nor wipe the heading.
    if (dist > kArrived) heading = to / dist;
    if (dist > budget) {
      at += to * (budget / dist);
      budget = 0;
      break;
    }
    at = goal;
    budget -= dist;
    if (!advanceIndex()) {
      moving_ = false;
      finished_ = true;
      break;
    }
  }
  node.setPosition(at);
  // heading is either a unit vector or zero, so 0.5 separates the two; without a heading the old
  // rotation stays.
  if (faceMotion && glm::length(heading) > 0.5f) node.setRotation(math::lookRotation(heading));
}

void WaypointMover::describe(Describe<WaypointMover>& d) {
  d.field("waypoints", &WaypointMover::waypoints)
      .field("target", &WaypointMover::target)
      .field("speed", &WaypointMover::speed)
      .field("mode", &WaypointMover::mode)
      .field("faceMotion", &WaypointMover::faceMotion)
      .field("playOnStart", &WaypointMover::playOnStart)
      .method("play", &WaypointMover::play)
      .method("pause", &WaypointMover::pause)
      .method("resume", &WaypointMover::resume)
      .method("stop", &WaypointMover::stop);
}

}  // namespace platform
