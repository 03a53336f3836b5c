#pragma once
// The scope's view: black everywhere outside a circle in the middle of the screen, clear
// inside. show() and hide() (instant by default: fadeTime 0); intensity is the blackness.
//
// Scene data: {type: ScopeVignette, circleSize: 0.92, softness: 3}
//   circleSize: the circle's diameter as a fraction of the screen's smaller side
//   softness:   the edge, in pixels
#include "platform/packages/overlays/screen_filter.h"

namespace platform {

class ScopeVignette final : public ScreenFilter {
 public:
  ScopeVignette() { fadeTime = 0; }
  float circleSize = 0.92f;
  float softness = 3;
  Colour colour{0, 0, 0, 1};

  static void describe(Describe<ScopeVignette>& d);

 protected:
  void build(GameObject& root) override;
  void apply(float strength) override;

 private:
  Ref<GameObject> lens_;
};

}  // namespace platform
