/*
 * Shows a huge coloured image with a round hole in the middle. build() makes the lens, its mask
 * and the surround beneath it, and apply() sizes the circle again from the parent's current size.
 */
#include "platform/packages/overlays/scope_vignette.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/packages/overlays/filter_parts.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void ScopeVignette::build(GameObject& root) {
  GameObject& lens = overlay_parts::element(root, "Lens", false);
  overlay_parts::hole(lens, softness);
  overlay_parts::surround(lens, colour);
  lens_ = &lens;
}

void ScopeVignette::apply(float strength) {
  auto* parent = lens_->transform().parent()->gameObject().getComponent<ui::RectTransform>();
  vec2 screen = parent->size();
  // A 1920 by 1080 parent and a circleSize of 0.92 give a diameter of 993.6. Taking the smaller
  // side keeps the whole circle on the screen.
  float d = math::clamp01(circleSize) * std::min(screen.x, screen.y);
  lens_->getComponent<ui::RectTransform>()->sizeDelta = {d, d};
  lens_->getComponent<ui::RectMask>()->softness = std::max(0.0f, softness);
  // The surround is the lens's first child, as build() left it, so other children must come after
  // it.
  lens_->transform().children().front()->gameObject().getComponent<ui::Image>()->colour = {colour.r, colour.g, colour.b,
                                                                                          colour.a * strength};
}

void ScopeVignette::describe(Describe<ScopeVignette>& d) {
  d.base<ScreenFilter>();
  d.field("circleSize", &ScopeVignette::circleSize).field("softness", &ScopeVignette::softness).field("colour", &ScopeVignette::colour);
}

}  // namespace platform
