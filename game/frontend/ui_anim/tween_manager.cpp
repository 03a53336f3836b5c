/*
 * Plays up to three independent effects on enable: a slide of the anchored position, a scale and a
 * fade. Each one first writes its start value straight to the element and then starts a tween
 * towards the end value, so replaying does not depend on where the last run stopped. They share
 * duration but have their own loop flags, and the slide and the scale have their own delays.
 */
#include "game/frontend/ui_anim/tween_manager.h"

#include "game/frontend/settings/sound_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace tw = platform::tween;
using platform::ui::Image;
using platform::ui::RectTransform;
using platform::ui::Text;

namespace {
// A plain function, so it serves as both the start and the completion callback; it stays silent
// when there is no SoundManager.
void whoosh() {
  if (SoundManager* s = SoundManager::Instance()) s->WhooshSound();
}
}  // namespace

void TweenManager::onEnable() {
  auto* rect = getComponent<RectTransform>();
  // Without a RectTransform nothing plays, not even the scale or the fade, which do not use it.
  if (!rect) {
    platform::log::warnf("{}: TweenManager needs a RectTransform on its object", gameObject().path());
    return;
  }
  // A slide from an earlier enable may still be running, endlessly if isLoopable is set. Ending it
  // first keeps two slides from writing the same position.
  tw::killTweensOf(*rect);

  if (isPosition) {
    platform::vec2 at = rect->anchoredPosition;
    // An axis that is switched off keeps its present value at both ends. With isX off, isY on, the
    // element at (40, 10), startY -200 and endY 0, it slides from (40, -200) to (40, 0).
    platform::vec2 from{isX ? startX : at.x, isY ? startY : at.y};
    rect->anchoredPosition = from;
    platform::vec2 to{isX ? endX : from.x, isY ? endY : from.y};
    auto t = tw::anchorPos(*rect, to, duration);
    t.setEase(ease).setUpdateRealTime(true).setLoops(isLoopable ? -1 : 0).setDelay(positionDelay);
    if (playSoundOnStart) t.onStart(whoosh);
    if (playSound) t.onComplete(whoosh);
  }

  if (isScale) {
    // The start scale is applied at once, so the element already shows at startScale while
    // delayDuration runs.
    transform().setLocalScale(platform::vec3(startScale));
    tw::scale(transform(), platform::vec3(endScale), duration)
        .setUpdateRealTime(true)
        .setDelay(delayDuration)
        .setLoops(isScaleLoop ? -1 : 0);
  }

  // Neither delay applies to the fade, so it can be over before a delayed slide begins.
  if (isFade) {
    if (auto* image = getComponent<Image>()) {
      image->setAlpha(startFadeVal);
      tw::alpha(*image, endFadeVal, duration).setUpdateRealTime(true).setLoops(isLoop ? -1 : 1, fadeLoopType);
    }
    if (isChild) {
      // The element's own image is among these and runs a second fade, as it always has.
      for (Image* image : gameObject().getComponentsInChildren<Image>(true)) {
        image->setAlpha(startFadeVal);
        tw::alpha(*image, endFadeVal, duration)
            .setEase(ease)
            .setUpdateRealTime(true)
            .setLoops(isLoop ? -1 : 0, fadeLoopType);
      }
      for (Text* text : gameObject().getComponentsInChildren<Text>(true)) {
        text->setAlpha(startFadeVal);
        tw::alpha(*text, endFadeVal, duration).setEase(ease).setUpdateRealTime(true);
      }
    }
  }
}

void TweenManager::describe(platform::Describe<TweenManager>& d) {
  d.field("isScale", &TweenManager::isScale)
      .field("isScaleLoop", &TweenManager::isScaleLoop)
      .field("startScale", &TweenManager::startScale)
      .field("endScale", &TweenManager::endScale)
      .field("delayDuration", &TweenManager::delayDuration)
      .field("scaleLoopType", &TweenManager::scaleLoopType)
      .field("isPosition", &TweenManager::isPosition)
      .field("isLoopable", &TweenManager::isLoopable)
      .field("playSound", &TweenManager::playSound)
      .field("playSoundOnStart", &TweenManager::playSoundOnStart)
      .field("positionDelay", &TweenManager::positionDelay)
      .field("isX", &TweenManager::isX)
      .field("startX", &TweenManager::startX)
      .field("endX", &TweenManager::endX)
      .field("isY", &TweenManager::isY)
      .field("startY", &TweenManager::startY)
      .field("endY", &TweenManager::endY)
      .field("isShake", &TweenManager::isShake)
      .field("strength", &TweenManager::strength)
      .field("shakeDuration", &TweenManager::shakeDuration)
      .field("isFade", &TweenManager::isFade)
      .field("isChild", &TweenManager::isChild)
      .field("isLoop", &TweenManager::isLoop)
      .field("fadeLoopType", &TweenManager::fadeLoopType)
      .field("startFadeVal", &TweenManager::startFadeVal)
      .field("endFadeVal", &TweenManager::endFadeVal)
      .field("duration", &TweenManager::duration)
      .field("ease", &TweenManager::ease);
}

}  // namespace game
