/*
 * On enable, finds the Animation on its own object and lowers the speed of its "Simple" state,
 * with a warning when either is absent.
 */
#include "game/frontend/selection/selection_animation.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace game {

void SelectionAnimation::onEnable() {
  anim = getComponent<platform::Animation>();
  if (!anim) {
    platform::log::warnf("{}: SelectionAnimation needs an Animation on its object", gameObject().path());
    return;
  }
  // At 0.45 a one-second clip takes about 2.2 seconds.
  if (platform::AnimationState* simple = anim->state("Simple")) simple->speed = 0.45f;
  else platform::log::warnf("{}: SelectionAnimation's Animation has no clip \"Simple\"", gameObject().path());
}

void SelectionAnimation::describe(platform::Describe<SelectionAnimation>& d) {
  d.field("anim", &SelectionAnimation::anim);
}

}  // namespace game
