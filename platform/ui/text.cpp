/*
 * Registers the text block's fields and its SetText method by name, on top of what Graphic
 * describes for itself.
 */
#include "platform/ui/text.h"

#include "platform/core/game_object.h"
namespace platform::ui {

void Text::describe(Describe<Text>& d) {
  d.base<Graphic>()
      .field("text", &Text::text_)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("fontStyle", &Text::fontStyle)
      .field("lineSpacing", &Text::lineSpacing)
      .method("SetText", &Text::setText);
}

}  // namespace platform::ui
