#include "platform/packages/bike/bike_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/bike/bike_controller.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace platform::bike {

void BikeCamera::describe(Describe<BikeCamera>& d) {
  d.field("target", &BikeCamera::target)
      .field("distance", &BikeCamera::distance)
      .field("height", &BikeCamera::height)
      .field("pullBackPerKmh", &BikeCamera::pullBackPerKmh)
      .field("maxPullBack", &BikeCamera::maxPullBack)
      .field("lookHeight", &BikeCamera::lookHeight)
      .field("lookAheadPerKmh", &BikeCamera::lookAheadPerKmh)
      .field("leanFollow", &BikeCamera::leanFollow)
      .field("smoothTime", &BikeCamera::smoothTime)
      .field("collisionRadius", &BikeCamera::collisionRadius)
      .field("snapDistance", &BikeCamera::snapDistance)
      .field("obstacleMask", &BikeCamera::obstacleMask)
      .method("Snap", &BikeCamera::snap);
}

void BikeCamera::setTarget(Transform* t) {
  target = t;
  snap();
}

void BikeCamera::snap() { placed_ = false; }

void BikeCamera::onEnable() { snap(); }

vec3 BikeCamera::clearOfWalls(const vec3& pivot, const vec3& wanted) const {
  vec3 dir = wanted - pivot;
  float len = glm::length(dir);
  if (len < 1e-3f) return wanted;
  dir /= len;
  Rigidbody* own = target->gameObject().getComponent<Rigidbody>();
  vec3 from = pivot;
  float travelled = 0;
  for (int i = 0; i < 4; ++i) {  // the bike's own colliders do not count: cast on past them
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

void BikeCamera::lateUpdate() {
  if (!target) return;
  Transform& bike = *target;
  // The bike as it is drawn this frame, not its last step pose, so camera and bike move together.
  const DrawnPose drawn = Physics::drawnPose(bike);
  const vec3 bikePos = drawn.position;
  float dt = Time::deltaTime();
  if (placed_ && glm::length(bikePos - lastTarget_) > snapDistance) placed_ = false;
  lastTarget_ = bikePos;
  vec3 f = drawn.rotation * math::kForward;
  f.y = 0;
  f = glm::length(f) > 0.1f ? glm::normalize(f) : heading_;
  if (!placed_) {
    heading_ = f;
    headingVelocity_ = velocity_ = vec3(0);
  } else {
    heading_ = math::smoothDamp(heading_, f, headingVelocity_, smoothTime * 1.5f, dt);
    heading_.y = 0;
    heading_ = glm::length(heading_) > 1e-3f ? glm::normalize(heading_) : f;
  }
  Rigidbody* rb = bike.gameObject().getComponent<Rigidbody>();
  vec3 vel = rb ? rb->velocity() : vec3(0);
  float kmh = glm::length(vec3(vel.x, 0, vel.z)) * 3.6f;
  float behind = distance + std::min(maxPullBack, kmh * pullBackPerKmh);
  vec3 spot = bikePos - heading_ * behind + math::kUp * height;
  vec3 lookAt = bikePos + math::kUp * lookHeight + heading_ * (kmh * lookAheadPerKmh);

  Transform& self = transform();
  vec3 pos = placed_ ? math::smoothDamp(self.position(), spot, velocity_, smoothTime, dt) : spot;
  placed_ = true;
  // Never inside a wall: the spring may lag behind, the cast has the last word.
  pos = clearOfWalls(bikePos + math::kUp * lookHeight, pos);
  self.setPosition(pos);

  const BikeController* rider = bike.gameObject().getComponent<BikeController>();
  roll_ = rider ? rider->lean() * leanFollow : 0;
  vec3 view = lookAt - pos;
  if (glm::length(view) < 1e-3f) return;
  view = glm::normalize(view);
  // Leaning right turns the camera's up towards its right.
  vec3 up = math::angleAxis(-roll_, view) * math::kUp;
  self.lookAt(lookAt, up);
}

}  // namespace platform::bike
