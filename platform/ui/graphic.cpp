/*
 * Computes the colour a graphic is drawn with and registers its fields.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace platform::ui {

Colour Graphic::drawColour() const {
  Colour c{colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a};
  // Groups change only the alpha: colour 0.8, tint 0.5 and a group at 0.5 give 0.2.
  c.a *= CanvasGroup::groupAlpha(gameObject());
  return c;
}

void Graphic::describe(Describe<Graphic>& d) {
  d.field("colour", &Graphic::colour).field("raycastTarget", &Graphic::raycastTarget)
      .field("raycastPadding", &Graphic::raycastPadding);
}

}  // namespace platform::ui
