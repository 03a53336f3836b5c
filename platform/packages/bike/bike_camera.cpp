/*
 * Places the camera after the frame's updates: FollowRig supplies the point to look at, and the
 * bike's lean tilts the up vector. Both setTarget() and onEnable() snap the rig, so a new target
 * or a camera shown again does not glide in from the old spot.
 */
#include "platform/packages/bike/bike_camera.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/bike/bike_controller.h"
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

void BikeCamera::onEnable() { snap(); }

void BikeCamera::lateUpdate() {
  if (!target) return;
  const driving::FollowShape shape = driving::followShapeOf(*this);
  Transform& self = transform();
  vec3 lookAt = rig_.follow(self, *target, shape, 0, Time::deltaTime());
  const BikeController* rider = target->gameObject().getComponent<BikeController>();
  // A 40 degree lean at the default 0.15 rolls the camera 6 degrees; a target without a
  // BikeController gives none.
  roll_ = rider ? rider->lean() * leanFollow : 0;
  vec3 view = lookAt - self.position();
  // Too short a view has no direction to normalize, so the camera is not turned this frame.
  if (glm::length(view) < 1e-3f) return;
  view = glm::normalize(view);
  // Leaning right turns the camera's up towards its right.
  vec3 up = math::angleAxis(-roll_, view) * math::kUp;
  self.lookAt(lookAt, up);
}

}  // namespace platform::bike
