#pragma once
// Keeps an interface element clear of the top banner: while the advertising manager has a top
// banner up (or loading into its strip), the element moves down just far enough that its top
// edge sits `margin` canvas units below the strip; with no banner it stays where the scene put
// it. Put it on the controls and titles along the top edge of a screen (a bar holding several
// moves them together). It moves the element through RectTransform::drivenOffset, so the
// element's own tweens and anchored position are left alone.
#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace game {

class BannerClearance : public platform::Behaviour {
 public:
  float margin = 16;

  // The strip of the top banner in screen pixels (bottom-left origin), when one is up or
  // loading; the same rectangle the advertising service draws it in.
  static bool bannerStrip(platform::ui::Rect& strip);

  void lateUpdate() override;
  // Switched off, the element goes back to where the scene put it.
  void onDisable() override;

  static void describe(platform::Describe<BannerClearance>& d);
};

}  // namespace game
