/*
 * Moves a level between 0 and 1 and passes the subclass a strength to draw. The public operations
 * set a goal, a speed and a hold time; lateUpdate() counts the hold down, steps the level towards
 * the goal and calls refresh(). That shows or hides the root and calls apply() while there is
 * something to draw.
 */
#include "platform/packages/overlays/screen_filter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void ScreenFilter::awake() {
  GameObject* root = GameObject::create("Filter", &transform());
  auto* rt = root->addComponent<ui::RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  rt->sizeDelta = {0, 0};
  root_ = root;
  // The visuals must exist before refresh() below, which may call apply() on them straight away.
  build(*root);
  setIntensity(intensity);
  refresh();
}

void ScreenFilter::onEnable() {
  if (!showOnEnable) return;
  // Dropping the level first makes the fade start from nothing even if the object was hidden
  // halfway through one.
  level_ = 0;
  show();
}

void ScreenFilter::setIntensity(float value) { intensity = std::isfinite(value) ? math::clamp01(value) : intensity; }

void ScreenFilter::moveTo(float goal, float seconds) {
  goal_ = goal;
  if (!(seconds > 0)) {
    level_ = goal;
    speed_ = 0;
  } else {
    // Speed is in levels per second over the full range: 0.25 seconds gives 4, so a fade that
    // starts at level 0.5 takes half the time.
    speed_ = 1.0f / seconds;
  }
  refresh();
}

void ScreenFilter::show() {
  // A negative hold means none is running; this cancels an earlier showFor(), which would
  // otherwise hide the filter later.
  holdLeft_ = -1;
  moveTo(1, fadeTime);
}

void ScreenFilter::hide() {
  holdLeft_ = -1;
  moveTo(0, fadeTime);
}

void ScreenFilter::showFor(float seconds) {
  moveTo(1, fadeTime);
  // The hold counts from the call, so the fade in is part of it.
  holdLeft_ = seconds > 0 && std::isfinite(seconds) ? seconds : std::max(0.0f, duration);
}

void ScreenFilter::flash() {
  holdLeft_ = -1;
  level_ = 1;
  moveTo(0, duration);
}

void ScreenFilter::lateUpdate() {
  float dt = realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (holdLeft_ >= 0) {
    holdLeft_ -= dt;
    if (holdLeft_ < 0) moveTo(0, fadeTime);
  }
  if (level_ != goal_) {
    float step = speed_ * dt;
    level_ = level_ < goal_ ? std::min(goal_, level_ + step) : std::max(goal_, level_ - step);
    if (std::abs(level_ - goal_) < 1e-5f) level_ = goal_;  // no sliver left over by rounding
  }
  refresh();
}

void ScreenFilter::refresh() {
  // Before awake() there is no root to draw on; the level and goal are kept and awake() draws from
  // them.
  if (!root_) return;
  bool on = level_ > 0 && intensity > 0;
  if (root_->activeSelf() != on) root_->setActive(on);
  if (on) apply(level_ * intensity);
}

void ScreenFilter::describe(Describe<ScreenFilter>& d) {
  d.field("intensity", &ScreenFilter::intensity)
      .field("fadeTime", &ScreenFilter::fadeTime)
      .field("duration", &ScreenFilter::duration)
      .field("realTime", &ScreenFilter::realTime)
      .field("showOnEnable", &ScreenFilter::showOnEnable)
      .method("show", &ScreenFilter::show)
      .method("hide", &ScreenFilter::hide)
      .method("showFor", &ScreenFilter::showFor)
      .method("flash", &ScreenFilter::flash)
      .method("setIntensity", &ScreenFilter::setIntensity);
}

}  // namespace platform
