#pragma once
// Move and scale of a scene node each time it is shown, in game time.
#include "platform/core/component.h"
#include "platform/tween/tween.h"

namespace game {

class TweenManager3D : public platform::Behaviour {
 public:
  bool isScale = false;
  float startScale = 2;
  bool isPosition = true;
  bool isX = false;
  float startX = 0;
  float endX = 0;
  bool isY = true;
  float startY = 0;
  float endY = 0;
  bool isZ = true;
  float startZ = 0;
  float endZ = 0;
  float duration = 1;
  platform::tween::Ease ease = platform::tween::Ease::Linear;

  void onEnable() override;

  static void describe(platform::Describe<TweenManager3D>& d);
};

}  // namespace game
