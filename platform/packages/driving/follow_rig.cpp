/*
 * Moves a chase camera by smoothing two things in turn: the vehicle's flattened heading, then the
 * camera's position towards a spot behind that heading. The sphere cast runs last, on the smoothed
 * position. Heading, spring velocities and the last target position persist between calls, so each
 * camera needs its own rig and one follow() a frame.
 */
#include "platform/packages/driving/follow_rig.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace platform::driving {

vec3 FollowRig::clearOfWalls(Transform& target, const vec3& pivot, const vec3& wanted, const FollowShape& shape) const {
  vec3 dir = wanted - pivot;
  float len = glm::length(dir);
  if (len < 1e-3f) return wanted;
  dir /= len;
  Rigidbody* own = target.gameObject().getComponent<Rigidbody>();
  vec3 from = pivot;
  float travelled = 0;
  for (int i = 0; i < 4; ++i) {  // the vehicle's own colliders do not count: cast on past them
    RaycastHit hit;
    if (!Physics::sphereCast(from, shape.collisionRadius, dir, hit, len - travelled, shape.obstacleMask,
                             QueryTriggerInteraction::Ignore))
      return wanted;
    if (own && hit.rigidbody == own) {
      // Restarts 5 cm past the hit, with the cast shortened by the distance covered. After four
      // hits on the vehicle itself the wanted spot is taken as it is.
      travelled += hit.distance + 0.05f;
      from = pivot + dir * travelled;
      continue;
    }
    // Stops 5 cm short of the obstacle, but never behind the pivot.
    return pivot + dir * std::max(0.0f, travelled + hit.distance - 0.05f);
  }
  return wanted;
}

vec3 FollowRig::follow(Transform& camera, Transform& target, const FollowShape& shape, float swing, float dt) {
  const DrawnPose drawn = Physics::drawnPose(target);
  const vec3 at = drawn.position;
  if (placed_ && glm::length(at - lastTarget_) > shape.snapDistance) placed_ = false;
  lastTarget_ = at;
  vec3 f = drawn.rotation * math::kForward;
  f.y = 0;
  // A vehicle pointing almost straight up or down has no usable flat heading, so the last one is
  // kept.
  f = glm::length(f) > 0.1f ? glm::normalize(f) : heading_;
  if (!placed_) {
    heading_ = f;
    headingVelocity_ = velocity_ = vec3(0);
  } else {
    heading_ = math::smoothDamp(heading_, f, headingVelocity_, shape.smoothTime * 1.5f, dt);
    heading_.y = 0;
    // Smoothing between opposite headings can pass close to zero, which cannot be normalized.
    heading_ = glm::length(heading_) > 1e-3f ? glm::normalize(heading_) : f;
  }
  Rigidbody* rb = target.gameObject().getComponent<Rigidbody>();
  vec3 vel = rb ? rb->velocity() : vec3(0);
  float kmh = glm::length(vec3(vel.x, 0, vel.z)) * 3.6f;
  // With the defaults, 100 km/h adds 1.2 m for 7.2 m in all, and the pull-back reaches its cap
  // near 208 km/h.
  float behind = shape.distance + std::min(shape.maxPullBack, kmh * shape.pullBackPerKmh);
  vec3 side = glm::normalize(glm::cross(math::kUp, heading_));  // the vehicle's right
  vec3 spot = at - heading_ * behind + math::kUp * shape.height + side * (swing * behind);
  vec3 lookAt = at + math::kUp * shape.lookHeight + heading_ * (kmh * shape.lookAheadPerKmh);
  vec3 pos = placed_ ? math::smoothDamp(camera.position(), spot, velocity_, shape.smoothTime, dt) : spot;
  placed_ = true;
  // Never inside a wall: the spring may lag behind, the cast has the last word.
  camera.setPosition(clearOfWalls(target, at + math::kUp * shape.lookHeight, pos, shape));
  return lookAt;
}

}  // namespace platform::driving
