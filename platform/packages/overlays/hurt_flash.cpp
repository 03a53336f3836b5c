/*
 * Builds one masked element with a coloured surround, then on each apply() sizes the clear
 * ellipse, softens its edge and scales the colour's alpha by the strength.
 */
#include "platform/packages/overlays/hurt_flash.h"

#include "platform/core/game_object.h"
#include "platform/packages/overlays/filter_parts.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void HurtFlash::build(GameObject& root) {
  GameObject& hole = overlay_parts::element(root, "Clear", true);
  overlay_parts::hole(hole, 0);
  overlay_parts::surround(hole, colour);
  hole_ = &hole;
}

void HurtFlash::apply(float strength) {
  auto* rt = hole_->getComponent<ui::RectTransform>();
  // A clearSize of 0.75 gives an inset of 0.125, so the anchors run from 0.125 to 0.875 on both
  // axes.
  float inset = 0.5f * (1 - math::clamp01(clearSize));
  rt->anchorMin = {inset, inset};
  rt->anchorMax = {1 - inset, 1 - inset};
  // A soft edge as wide as a third of the clear middle's smaller side, in pixels.
  ui::Rect screen = rt->screenRect();
  hole_->getComponent<ui::RectMask>()->softness = 0.35f * std::min(screen.width(), screen.height());
  // build() gives the hole one child, the surround, so front() finds its image; a child placed
  // before it would break this.
  auto* img = hole_->transform().children().front()->gameObject().getComponent<ui::Image>();
  img->colour = {colour.r, colour.g, colour.b, colour.a * strength};
}

void HurtFlash::describe(Describe<HurtFlash>& d) {
  d.base<ScreenFilter>();
  d.field("colour", &HurtFlash::colour).field("clearSize", &HurtFlash::clearSize);
}

}  // namespace platform
