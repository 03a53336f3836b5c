/*
 * Cycles through carouselObjects for as long as its routine runs. Enabling the component hides the
 * panels and starts Run, which slides the current panel out to the right, places the next one at
 * the left and leaves the slide to the middle to BringToMiddle. position_ holds the index of the
 * current panel.
 */
#include "game/frontend/selection/carousel_tweener.h"

#include "game/frontend/settings/sound_manager.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace game {

using platform::ui::RectTransform;

void CarouselTweener::onEnable() {
  for (auto& panel : carouselObjects)
    if (panel) panel->gameObject().setActive(false);
  // Must match the panel that Run brings in first, which is index 0.
  position_ = 0;
  startRoutine(Run());
}

void CarouselTweener::BringToMiddle(int index) {
  platform::Ref<RectTransform> panel = carouselObjects[static_cast<std::size_t>(index)];
  if (!panel) return;
  // The callback runs later, so it holds its own reference and checks it again before use.
  platform::tween::anchorPos(*panel, middleTransform->anchoredPosition, 0.5f).setUpdateRealTime(true).onStart([panel] {
    if (panel) panel->gameObject().setActive(true);
  });
}

platform::Routine CarouselTweener::Run() {
  // An empty row has no panel 0 to show, and the modulo below would divide by zero.
  if (carouselObjects.empty()) {
    co_await platform::nextFrame();
    co_return;
  }
  BringToMiddle(0);
  for (;;) {
    co_await platform::realSeconds(2.0);
    if (platform::Ref<RectTransform> out = carouselObjects[static_cast<std::size_t>(position_)]) {
      // The panel is hidden only on completion, so its slide to the right stays visible.
      platform::tween::anchorPos(*out, rightMostTransform->anchoredPosition, 0.5f).setUpdateRealTime(true).onComplete([out] {
        if (out) out->gameObject().setActive(false);
      });
    }
    // Wraps at the end: with three panels, index 2 is followed by (2 + 1) % 3 = 0.
    position_ = (position_ + 1) % static_cast<int>(carouselObjects.size());
    if (platform::Ref<RectTransform> in = carouselObjects[static_cast<std::size_t>(position_)]) {
      platform::Ref<CarouselTweener> self = this;
      int next = position_;
      // At 0.01 seconds this is in effect a jump to the left edge. The slide to the middle starts
      // from its completion, so the two moves of one panel run one after the other.
      platform::tween::anchorPos(*in, leftMostTransform->anchoredPosition, 0.01f).setUpdateRealTime(true).onComplete([self, next] {
        if (self) self->BringToMiddle(next);
      });
    }
    if (SoundManager* s = SoundManager::Instance()) s->WhooshSound();
  }
}

void CarouselTweener::describe(platform::Describe<CarouselTweener>& d) {
  d.field("carouselObjects", &CarouselTweener::carouselObjects)
      .field("leftMostTransform", &CarouselTweener::leftMostTransform)
      .field("middleTransform", &CarouselTweener::middleTransform)
      .field("rightMostTransform", &CarouselTweener::rightMostTransform);
}

}  // namespace game
