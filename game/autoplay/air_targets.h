#pragma once
// What a pilot on foot sees in the sky: the gang's helicopters of the level being played that
// are still flying, as a player looks up for them.
#include "platform/core/math.h"

namespace platform {
class Transform;
}

namespace game::autoplay {

struct AirTarget {
  const platform::Transform* body = nullptr;  // the helicopter (the object whose health counts)
  platform::vec3 aim{0};                      // the middle of its cabin
  float distance = 1e9f;                      // from the eye to `aim`
  bool visible = false;                       // nothing but the helicopter on the line from the eye
};

// The nearest helicopter in sight under `levelRoot`, else the nearest one out of sight; no body
// when none is left. `ignoreLayers` are the layers the line of sight passes through (the
// player's own colliders).
AirTarget nearestHelicopter(const platform::Transform& levelRoot, const platform::vec3& eye, int ignoreLayers);

}  // namespace game::autoplay
