#pragma once
// A sprite (or a plain rectangle when none) drawn in the element's rectangle. Filled images
// show only `fillAmount` of themselves, cut by `fillMethod` from `fillOrigin`:
//   Horizontal: 0 left, 1 right.  Vertical: 0 bottom, 1 top.
//   Radial90: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the corner it turns about).
//   Radial180: 0 bottom, 1 left, 2 top, 3 right.  Radial360: 0 bottom, 1 right, 2 top, 3 left.
#include <span>

#include "platform/core/assets.h"
#include "platform/ui/graphic.h"

namespace platform::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };
inline std::span<const EnumName> enumNames(ImageType) {
  static const EnumName names[] = {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}};
  return names;
}
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline std::span<const EnumName> enumNames(FillMethod) {
  static const EnumName names[] = {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}};
  return names;
}

class Image final : public Graphic {
 public:
  Asset<Sprite> sprite;
  // "imageType" in scene files, where `type:` names the component.
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  float fillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void setFillAmount(float amount) { fillAmount_ = Fraction(amount); }
  // Sizes the rectangle to the sprite's pixel size (in canvas units); no sprite, no change.
  void setNativeSize();

  static void describe(Describe<Image>& d);

 private:
  Fraction fillAmount_{1};
};

}  // namespace platform::ui
