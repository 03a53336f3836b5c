#pragma once
// The presentation-phase animation step, after the tweens: clip players advance by game time,
// animator graphs advance and take their transitions, the animators' IK passes run, then every
// figure is posed from its object's animator or clip player and reaches its IK goals.
#include "platform/core/engine.h"

namespace platform {

class Animation;
class Animator;
class Figure;

class AnimationSystem final : public System {
 public:
  static constexpr int kOrder = 100;
  void presentation() override;
  static void reset();

 private:
  friend class Animation;
  friend class Animator;
  friend class Figure;
  static void enlist(Animation& a);
  static void enlist(Animator& a);
  static void enlist(Figure& f);
};

}  // namespace platform
