#pragma once
// One leg of the cut-scene camera tour: from one node to another over a duration.
#include "platform/core/reflection.h"
#include "platform/core/transform.h"

namespace game {

struct TransitionTween {
  platform::Ref<platform::Transform> startingTransform;
  platform::Ref<platform::Transform> endingTransform;
  float tweenDuration = 3;

  static void describe(platform::Describe<TransitionTween>& d) {
    d.field("startingTransform", &TransitionTween::startingTransform)
        .field("endingTransform", &TransitionTween::endingTransform)
        .field("tweenDuration", &TransitionTween::tweenDuration);
  }
};

}  // namespace game
