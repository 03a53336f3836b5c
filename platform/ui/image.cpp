/*
 * Registers the image's fields and sizes its rectangle to its sprite.
 */
#include "platform/ui/image.h"

#include "platform/core/game_object.h"

namespace platform::ui {

void Image::setNativeSize() {
  if (!sprite) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  // Keeps the anchors; with stretched anchors the size is made up through sizeDelta.
  rt->setSizeWithCurrentAnchors(0, sprite->size.x);
  // Axis 0 was the width, 1 is the height. A 256 by 64 sprite becomes 256 by 64 canvas units,
  // whatever the canvas scale.
  rt->setSizeWithCurrentAnchors(1, sprite->size.y);
}

void Image::describe(Describe<Image>& d) {
  // The base entry lets the isA test in hit-testing recognise an Image as a Graphic.
  d.base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("imageType", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillAmount", &Image::fillAmount_)
      .field("preserveAspect", &Image::preserveAspect)
      .method("SetNativeSize", &Image::setNativeSize);
}

}  // namespace platform::ui
