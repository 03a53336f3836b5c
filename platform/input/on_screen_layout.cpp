/*
 * Applies the stored size, opacity and handedness to a set of controls. awake() copies each
 * control's authored placement into rest_, and apply() computes from that copy, so nothing moves
 * until it is filled. The setters write the store first and then have the layouts found apply it,
 * each reading the new value back from the store.
 */
#include "platform/input/on_screen_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/store/store.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace platform {

float OnScreenLayout::size() {
  float s = Store::getFloat(kSizeKey, 1);
  // Finiteness is tested first because std::clamp would let a NaN through.
  return std::isfinite(s) ? std::clamp(s, kMinSize, kMaxSize) : 1.0f;
}

float OnScreenLayout::opacity() const {
  float o = Store::getFloat(kOpacityKey, defaultOpacity);
  return std::isfinite(o) ? std::clamp(o, kMinOpacity, 1.0f) : defaultOpacity;
}

bool OnScreenLayout::leftHanded() { return Store::getInt(kLeftHandedKey, 0) != 0; }

namespace {
void applyAll() {
  // A layout not found here picks up the stored choice in its own onEnable().
  for (OnScreenLayout* layout : findObjectsOfType<OnScreenLayout>(false)) layout->apply();
}
}  // namespace

void OnScreenLayout::setSize(float s) {
  if (!std::isfinite(s)) return;
  Store::setFloat(kSizeKey, std::clamp(s, kMinSize, kMaxSize));
  applyAll();
}

void OnScreenLayout::setOpacity(float o) {
  if (!std::isfinite(o)) return;
  Store::setFloat(kOpacityKey, std::clamp(o, kMinOpacity, 1.0f));
  applyAll();
}

void OnScreenLayout::setLeftHanded(bool on) {
  Store::setInt(kLeftHandedKey, on ? 1 : 0);
  applyAll();
}

void OnScreenLayout::awake() { remember(); }

void OnScreenLayout::remember() {
  rest_.clear();
  for (const auto& c : controls)
    if (ui::RectTransform* rt = c.get())
      rest_.push_back({c, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->transform().localScale()});
}

void OnScreenLayout::onEnable() {
  apply();
  // The widgets are set without notifying, so showing the stored choice does not call the setters
  // bound to their change events.
  if (sizeSlider) sizeSlider->setValueWithoutNotify(size());
  if (opacitySlider) opacitySlider->setValueWithoutNotify(opacity());
  if (leftHandedToggle) leftHandedToggle->setIsOnWithoutNotify(leftHanded());
}

void OnScreenLayout::apply() {
  const float s = size();
  const bool mirror = leftHanded();
  for (const Rest& r : rest_) {
    ui::RectTransform* rt = r.rt.get();
    if (!rt) continue;
    // Scaling starts from the authored scale, so repeated calls do not compound: 1 at size 1.2
    // stays 1.2.
    rt->transform().setLocalScale(r.scale * s);
    if (mirror) {
      // Min and max trade places so that min stays the smaller: anchors 0.1 to 0.3 become 0.7 to
      // 0.9.
      rt->anchorMin = {1 - r.anchorMax.x, r.anchorMin.y};
      rt->anchorMax = {1 - r.anchorMin.x, r.anchorMax.y};
      rt->pivot = {1 - r.pivot.x, r.pivot.y};
      rt->anchoredPosition = {-r.anchoredPosition.x, r.anchoredPosition.y};
    } else {
      // Writing the authored values back undoes an earlier mirroring.
      rt->anchorMin = r.anchorMin;
      rt->anchorMax = r.anchorMax;
      rt->pivot = r.pivot;
      rt->anchoredPosition = r.anchoredPosition;
    }
  }
  if (group) group->setAlpha(opacity());
}

void OnScreenLayout::describe(Describe<OnScreenLayout>& d) {
  d.field("controls", &OnScreenLayout::controls)
      .field("group", &OnScreenLayout::group)
      .field("defaultOpacity", &OnScreenLayout::defaultOpacity)
      .field("sizeSlider", &OnScreenLayout::sizeSlider)
      .field("opacitySlider", &OnScreenLayout::opacitySlider)
      .field("leftHandedToggle", &OnScreenLayout::leftHandedToggle)
      .method("setSize", &OnScreenLayout::setSize)
      .method("setOpacity", &OnScreenLayout::setOpacity)
      .method("setLeftHanded", &OnScreenLayout::setLeftHanded)
      .method("apply", &OnScreenLayout::apply);
}

}  // namespace platform
