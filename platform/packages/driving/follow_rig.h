#pragma once
// What a vehicle's chase camera does with its position, shared by the car's and the bike's: it
// rides a critically damped spring to a spot behind and above the vehicle as drawn this frame
// (so the vehicle does not judder against it), behind it by `distance` plus a pull-back that
// grows with speed, turning after the vehicle's heading with a lag; a sphere cast from the vehicle
// to that spot keeps it out of walls (the vehicle's own colliders do not count). A jump of the
// vehicle further than `snapDistance` in one frame, or snap(), puts the camera straight on its spot.
#include <limits>

#include "platform/core/math.h"

namespace platform {
class Transform;
}

namespace platform::driving {

struct FollowShape {
  float distance = 6;
  float height = 2;
  float pullBackPerKmh = 0.012f;
  float maxPullBack = 2.5f;
  float lookHeight = 1;
  float lookAheadPerKmh = 0.03f;
  float smoothTime = 0.18f;
  float collisionRadius = 0.3f;
  float snapDistance = std::numeric_limits<float>::infinity();
  int obstacleMask = -1;
};

// The shape from a camera component's fields of the same names.
template <class Camera>
FollowShape followShapeOf(const Camera& c) {
  FollowShape s;
  s.distance = c.distance;
  s.height = c.height;
  s.pullBackPerKmh = c.pullBackPerKmh;
  s.maxPullBack = c.maxPullBack;
  s.lookHeight = c.lookHeight;
  s.lookAheadPerKmh = c.lookAheadPerKmh;
  s.smoothTime = c.smoothTime;
  s.collisionRadius = c.collisionRadius;
  s.obstacleMask = c.obstacleMask;
  if constexpr (requires { c.snapDistance; }) s.snapDistance = c.snapDistance;
  return s;
}

class FollowRig {
 public:
  void snap() { placed_ = false; }
  // Places `camera` after `target` for this frame and returns the point it should look at.
  // `swing` moves the spot sideways by that share of the distance behind (positive: to the
  // vehicle's right).
  vec3 follow(Transform& camera, Transform& target, const FollowShape& shape, float swing, float dt);
  const vec3& heading() const { return heading_; }

 private:
  vec3 clearOfWalls(Transform& target, const vec3& pivot, const vec3& wanted, const FollowShape& shape) const;

  vec3 velocity_{0};
  vec3 headingVelocity_{0};
  vec3 heading_{0, 0, 1};
  vec3 lastTarget_{0};
  bool placed_ = false;
};

}  // namespace platform::driving
