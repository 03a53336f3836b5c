#pragma once
// Advances the clip players by game time and runs the animators' IK passes, in the
// presentation phase after the tweens.
#include "platform/core/engine.h"

namespace platform {

class Animation;
class Animator;

class AnimationSystem final : public System {
 public:
  static constexpr int kOrder = 100;
  void presentation() override;
  static void reset();

 private:
  friend class Animation;
  friend class Animator;
  static void enlist(Animation& a);
  static void enlist(Animator& a);
};

}  // namespace platform
