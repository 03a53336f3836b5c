#pragma once
// A red vignette pulse for a hit on the player: flash() on each hit (red at the screen's edges
// and corners, clear in the middle, falling away over `duration`), or show() and hide() for a
// lasting low-health look. Defaults: intensity 0.6, duration 0.6 s, real time.
//
// Scene data: {type: HurtFlash, colour: [0.8, 0, 0, 1], intensity: 0.6, duration: 0.6}
#include "platform/packages/overlays/screen_filter.h"

namespace platform {

namespace ui {
class Image;
class RectMask;
}  // namespace ui

class HurtFlash final : public ScreenFilter {
 public:
  HurtFlash() {
    intensity = 0.6f;
    duration = 0.6f;
  }
  Colour colour{0.8f, 0, 0, 1};
  // How far in the red reaches: the clear middle is this fraction of the screen.
  float clearSize = 0.75f;

  static void describe(Describe<HurtFlash>& d);

 protected:
  void build(GameObject& root) override;
  void apply(float strength) override;

 private:
  Ref<GameObject> hole_;
};

}  // namespace platform
