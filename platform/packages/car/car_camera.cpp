/*
 * Keeps a camera behind a moving target by handing the work to a follow rig in each late update.
 * The fields become the rig's shape, the target's yaw rate becomes a swing to the side, and the
 * rig returns the point the camera then turns to. Setting a target also snaps the rig, so the
 * camera does not sweep across from the old one.
 */
#include "platform/packages/car/car_camera.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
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

void CarCamera::lateUpdate() {
  if (!target) return;
  const driving::FollowShape shape = driving::followShapeOf(*this);
  Rigidbody* rb = target->gameObject().getComponent<Rigidbody>();
  float yaw = rb ? rb->angularVelocity().y : 0;
  // Turning right (yaw > 0) swings the camera out to the left, so it looks into the turn.
  float swing = -std::clamp(yaw, -2.0f, 2.0f) * turnLook * 0.3f;
  vec3 lookAt = rig_.follow(transform(), *target, shape, swing, Time::deltaTime());
  // With the look point on top of the camera there is no direction to face, so the old rotation
  // stays.
  if (glm::length(lookAt - transform().position()) > 1e-3f) transform().lookAt(lookAt);
}

}  // namespace platform::car
