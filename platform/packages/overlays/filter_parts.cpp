/*
 * Builders shared by the screen filters. element() makes a child rect, hole() puts an inverted
 * ellipse mask on one, and surround() hangs a huge image beneath it, so colour shows outside the
 * ellipse and not inside.
 */
#include "platform/packages/overlays/filter_parts.h"

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace platform::overlay_parts {

GameObject& element(GameObject& parent, const char* name, bool stretch) {
  GameObject* o = GameObject::create(name, &parent.transform());
  auto* rt = o->addComponent<ui::RectTransform>();
  rt->anchorMin = stretch ? vec2(0) : vec2(0.5f);
  rt->anchorMax = stretch ? vec2(1) : vec2(0.5f);
  // Between stretched anchors a zero sizeDelta means the parent's full size; with both anchors at
  // the centre it means no size until the caller sets one.
  rt->sizeDelta = {0, 0};
  return *o;
}

ui::Image& surround(GameObject& parent, const Colour& colour) {
  GameObject& o = element(parent, "Surround", false);
  o.getComponent<ui::RectTransform>()->sizeDelta = {100000, 100000};
  auto* img = o.addComponent<ui::Image>();
  img->colour = colour;
  img->raycastTarget = false;
  return *img;
}

ui::RectMask& hole(GameObject& o, float softness) {
  auto* mask = o.addComponent<ui::RectMask>();
  mask->shape = ui::MaskShape::Ellipse;
  mask->inverted = true;
  mask->softness = softness;
  return *mask;
}

}  // namespace platform::overlay_parts
