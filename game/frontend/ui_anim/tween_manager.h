#pragma once
// Slide, scale and fade of an interface element, played each time the element is shown, in real
// time so it also plays while the game is paused.
#include "platform/core/component.h"
#include "platform/tween/tween.h"

namespace game {

class TweenManager : public platform::Behaviour {
 public:
  bool isScale = false;
  bool isScaleLoop = false;
  float startScale = 2;
  float endScale = 1;
  float delayDuration = 0;
  platform::tween::LoopType scaleLoopType = platform::tween::LoopType::Yoyo;  // kept as data; nothing reads it
  bool isPosition = true;
  bool isLoopable = false;
  bool playSound = false;
  bool playSoundOnStart = false;
  float positionDelay = 0;
  bool isX = false;
  float startX = 0;
  float endX = 0;
  bool isY = true;
  float startY = 0;
  float endY = 0;
  bool isShake = false;  // kept as data; no shake is played
  float strength = 0;
  float shakeDuration = 0;
  bool isFade = false;
  bool isChild = true;
  bool isLoop = false;
  platform::tween::LoopType fadeLoopType = platform::tween::LoopType::Yoyo;
  float startFadeVal = 1;
  float endFadeVal = 0;
  float duration = 1;
  platform::tween::Ease ease = platform::tween::Ease::Linear;

  void onEnable() override;

  static void describe(platform::Describe<TweenManager>& d);
};

}  // namespace game
