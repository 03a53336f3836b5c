/*
 * Puts two layers under the root: a plain tint over the whole screen and a dark surround with an
 * elliptical hole for the edges. apply() scales the alpha of both by the same strength, so they
 * fade together.
 */
#include "platform/packages/overlays/slow_motion_tint.h"

#include "platform/core/game_object.h"
#include "platform/packages/overlays/filter_parts.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void SlowMotionTint::build(GameObject& root) {
  GameObject& tint = overlay_parts::element(root, "Tint", true);
  tint.addComponent<ui::Image>()->raycastTarget = false;
  GameObject& edge = overlay_parts::element(root, "Edge", true);
  overlay_parts::hole(edge, 0);
  overlay_parts::surround(edge, {0.02f, 0.04f, 0.1f, 1});
  tint_ = &tint;
  edge_ = &edge;
}

void SlowMotionTint::apply(float strength) {
  tint_->getComponent<ui::Image>()->colour = {colour.r, colour.g, colour.b, colour.a * strength};
  ui::Rect screen = edge_->getComponent<ui::RectTransform>()->screenRect();
  // On a 1920 by 1080 screen the softness is 324. It is worked out on each apply(), so it follows
  // a change of screen size.
  edge_->getComponent<ui::RectMask>()->softness = 0.3f * std::min(screen.width(), screen.height());
  // The edge's first child is the surround made in build().
  edge_->transform().children().front()->gameObject().getComponent<ui::Image>()->colour = {0.02f, 0.04f, 0.1f, strength};
}

void SlowMotionTint::describe(Describe<SlowMotionTint>& d) {
  d.base<ScreenFilter>();
  d.field("colour", &SlowMotionTint::colour);
}

}  // namespace platform
