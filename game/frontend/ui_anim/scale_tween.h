#pragma once
// A scale tween of an interface element on x and y, played each time it is shown; z stays 0.
#include "platform/core/component.h"

namespace game {

class ScaleTween : public platform::Behaviour {
 public:
  bool isX = false;
  bool isY = false;
  bool isLoop = true;
  float startX = 0;
  float endX = 0;
  float startY = 0;
  float endY = 0;
  float duration = 2;

  void onEnable() override;

  static void describe(platform::Describe<ScaleTween>& d);
};

}  // namespace game
