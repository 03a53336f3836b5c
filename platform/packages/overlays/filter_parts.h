#pragma once
// Pieces the screen filters are made of.
#include "platform/core/math.h"

namespace platform {
class GameObject;
namespace ui {
class Image;
class RectMask;
}  // namespace ui

namespace overlay_parts {
// A child element with a stretched (or centred, zero-size) rect.
GameObject& element(GameObject& parent, const char* name, bool stretch);
// A plain image far larger than any screen, centred on its parent: with an inverted ellipse
// mask above it, it shows everywhere outside the ellipse.
ui::Image& surround(GameObject& parent, const Colour& colour);
// An inverted ellipse mask element, centred, sized by the filter.
ui::RectMask& hole(GameObject& element, float softness);
}  // namespace overlay_parts
}  // namespace platform
