#pragma once
// Sight and line of sight for the brains: a cone test first (free), the cast only for what is
// inside the cone and in range. The cast counts as clear when it reaches the target point or
// first strikes the target itself (its object or anything below it); the looker's own colliders
// never block its view.
#include <cstdint>

#include "platform/core/math.h"

namespace platform {

class GameObject;
class Transform;

struct SightCone {
  vec3 eye{0};
  vec3 forward{0, 0, 1};  // flat or not; only its horizontal part is used
  float range = 30;
  float angle = 120;  // the whole cone, degrees
};

class NPCSenses {
 public:
  // Inside the cone (by horizontal angle) and within range of the eye.
  static bool inCone(const SightCone& cone, const vec3& point);
  // Nothing on `mask` between `from` and `to` other than `target` (or what lies below it);
  // `self`'s colliders are passed through.
  static bool lineOfSight(const vec3& from, const vec3& to, const Transform* target, const Transform* self, int mask,
                          const Transform* alsoIgnored = nullptr);
  static bool canSee(const SightCone& cone, const vec3& point, const Transform* target, const Transform* self, int mask) {
    return inCone(cone, point) && lineOfSight(cone.eye, point, target, self, mask);
  }

  // Cost counters the benchmark reads; off unless asked for.
  struct Counters {
    uint64_t casts = 0;
    double castSeconds = 0;
  };
  static bool countCasts;
  static Counters counters;
};

}  // namespace platform
