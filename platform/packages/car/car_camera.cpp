#include "platform/packages/car/car_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace platform::car {

void CarCamera::describe(Describe<CarCamera>& d) {
  d.field("target", &CarCamera::target)
      .field("distance", &CarCamera::distance)
      .field("height", &CarCamera::height)
      .field("pullBackPerKmh", &CarCamera::pullBackPerKmh)
      .field("maxPullBack", &CarCamera::maxPullBack)
      .field("lookHeight", &CarCamera::lookHeight)
      .field("lookAheadPerKmh", &CarCamera::lookAheadPerKmh)
      .field("turnLook", &CarCamera::turnLook)
      .field("smoothTime", &CarCamera::smoothTime)
      .field("collisionRadius", &CarCamera::collisionRadius)
      .field("obstacleMask", &CarCamera::obstacleMask)
      .method("Snap", &CarCamera::snap);
}

void CarCamera::setTarget(Transform* t) {
  target = t;
  snap();
}

void CarCamera::snap() { placed_ = false; }

vec3 CarCamera::desired(const vec3& carPosition, vec3& lookAt) const {
  Transform& car = *target;
  Rigidbody* rb = car.gameObject().getComponent<Rigidbody>();
  vec3 vel = rb ? rb->velocity() : vec3(0);
  float yaw = rb ? rb->angularVelocity().y : 0;
  float kmh = glm::length(vec3(vel.x, 0, vel.z)) * 3.6f;
  vec3 back = -heading_;
  vec3 side = glm::normalize(glm::cross(math::kUp, heading_));  // the car's right
  float behind = distance + std::min(maxPullBack, kmh * pullBackPerKmh);
  // Turning right (yaw > 0) swings the camera out to the left, so it looks into the turn.
  vec3 spot = carPosition + back * behind + math::kUp * height - side * (std::clamp(yaw, -2.0f, 2.0f) * turnLook * behind * 0.3f);
  lookAt = carPosition + math::kUp * lookHeight + heading_ * (kmh * lookAheadPerKmh);
  return spot;
}

vec3 CarCamera::clearOfWalls(const vec3& pivot, const vec3& wanted) const {
  vec3 dir = wanted - pivot;
  float len = glm::length(dir);
  if (len < 1e-3f) return wanted;
  dir /= len;
  Rigidbody* own = target->gameObject().getComponent<Rigidbody>();
  // The car's own colliders do not count; cast on past them.
  vec3 from = pivot;
  float travelled = 0;
  for (int i = 0; i < 4; ++i) {
    RaycastHit hit;
    if (!Physics::sphereCast(from, collisionRadius, dir, hit, len - travelled, obstacleMask, QueryTriggerInteraction::Ignore))
      return wanted;
    if (own && hit.rigidbody == own) {
      travelled += hit.distance + 0.05f;
      from = pivot + dir * travelled;
      continue;
    }
    return pivot + dir * std::max(0.0f, travelled + hit.distance - 0.05f);
  }
  return wanted;
}

void CarCamera::lateUpdate() {
  if (!target) return;
  // The car as it is drawn this frame, not its last step pose: the camera and the car it shows
  // then move together at the frame rate.
  const DrawnPose car = Physics::drawnPose(*target);
  float dt = Time::deltaTime();
  vec3 f = car.rotation * math::kForward;
  f.y = 0;
  if (glm::length(f) > 0.1f) f = glm::normalize(f);
  else f = heading_;
  if (!placed_) {
    heading_ = f;
  } else {
    heading_ = math::smoothDamp(heading_, f, headingVelocity_, smoothTime * 1.5f, dt);
    heading_.y = 0;
    heading_ = glm::length(heading_) > 1e-3f ? glm::normalize(heading_) : f;
  }
  vec3 lookAt;
  vec3 spot = desired(car.position, lookAt);
  Transform& self = transform();
  vec3 pos = placed_ ? math::smoothDamp(self.position(), spot, velocity_, smoothTime, dt) : spot;
  if (!placed_) velocity_ = vec3(0);
  placed_ = true;
  // Never inside a wall: the spring may lag behind, the cast has the last word.
  vec3 pivot = car.position + math::kUp * lookHeight;
  pos = clearOfWalls(pivot, pos);
  self.setPosition(pos);
  if (glm::length(lookAt - pos) > 1e-3f) self.lookAt(lookAt);
}

}  // namespace platform::car
