#pragma once
// A cool tint over the whole screen with darker edges, for slow motion: show() when time
// slows and hide() when it runs again (or showFor(seconds)). Real time by default, so it
// fades at the same pace whatever the time scale. Defaults: intensity 0.35, fade 0.25 s.
//
// Scene data: {type: SlowMotionTint, colour: [0.45, 0.62, 0.9, 1], intensity: 0.35}
#include "platform/packages/overlays/screen_filter.h"

namespace platform {

class SlowMotionTint final : public ScreenFilter {
 public:
  SlowMotionTint() {
    intensity = 0.35f;
    fadeTime = 0.25f;
  }
  Colour colour{0.45f, 0.62f, 0.9f, 1};

  static void describe(Describe<SlowMotionTint>& d);

 protected:
  void build(GameObject& root) override;
  void apply(float strength) override;

 private:
  Ref<GameObject> tint_, edge_;
};

}  // namespace platform
