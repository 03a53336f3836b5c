/*
 * Resets the element to a start scale on every enable and tweens it to an end scale, with each
 * axis switched on by its own flag.
 */
#include "game/frontend/ui_anim/scale_tween.h"

#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace game {

void ScaleTween::onEnable() {
  platform::vec3 at = transform().localScale();
  platform::vec3 from{isX ? startX : at.x, isY ? startY : at.y, 0};
  transform().setLocalScale(from);
  // An unflagged axis ends where it began: with isX off and x at 1, both from.x and to.x are 1, so
  // only y moves.
  platform::vec3 to{isX ? endX : from.x, isY ? endY : from.y, 0};
  platform::tween::scale(transform(), to, duration)
      .setLoops(isLoop ? -1 : 1, platform::tween::LoopType::Restart)
      .setUpdateRealTime(true);
}

void ScaleTween::describe(platform::Describe<ScaleTween>& d) {
  d.field("isX", &ScaleTween::isX)
      .field("isY", &ScaleTween::isY)
      .field("isLoop", &ScaleTween::isLoop)
      .field("startX", &ScaleTween::startX)
      .field("endX", &ScaleTween::endX)
      .field("startY", &ScaleTween::startY)
      .field("endY", &ScaleTween::endY)
      .field("duration", &ScaleTween::duration);
}

}  // namespace game
