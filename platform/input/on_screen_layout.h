#pragma once
// The player's own touch layout: how big the controls are, how solid they look and which hand
// they sit for, kept in the progress store so the choice outlives the session. It sits on the
// root of a control set (the on-foot, car, bike or companion controls) and applies the stored
// choice to the controls it lists whenever it is shown or the choice changes:
//   size        every control's scale (0.6 … 1.6)
//   opacity     the root's CanvasGroup alpha (0.2 … 1)
//   left-handed each control mirrored across the screen (anchors, pivot and position), so the
//               stick goes under the right thumb and the buttons under the left
// The settings page's slider and toggle call setSize, setOpacity and setLeftHanded; every
// control set reads the same keys, so one choice serves them all. A layout on the page itself
// (with no controls) names the page's widgets, and shows the stored choice on them when shown.
//
// Scene data:
//   - type: OnScreenLayout
//     controls: ["@stick:RectTransform", "@fire:RectTransform", "@jump:RectTransform"]
//     group: "@fpsControls:CanvasGroup"
//   # on the settings page: {type: OnScreenLayout, sizeSlider: "@size:Slider", opacitySlider: "@opacity:Slider",
//   #                        leftHandedToggle: "@left:Toggle"}, the widgets' onValueChanged bound to its setters
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform::ui {
class CanvasGroup;
class RectTransform;
class Slider;
class Toggle;
}  // namespace platform::ui

namespace platform {

class OnScreenLayout final : public Behaviour {
 public:
  static constexpr const char* kSizeKey = "touch_control_size";
  static constexpr const char* kOpacityKey = "touch_control_opacity";
  static constexpr const char* kLeftHandedKey = "touch_left_handed";
  static constexpr float kMinSize = 0.6f, kMaxSize = 1.6f, kMinOpacity = 0.2f;

  std::vector<Ref<ui::RectTransform>> controls;
  Ref<ui::CanvasGroup> group;
  float defaultOpacity = 0.85f;
  Ref<ui::Slider> sizeSlider, opacitySlider;
  Ref<ui::Toggle> leftHandedToggle;

  // The stored choice (defaults: size 1, `defaultOpacity`, right-handed), clamped to its range.
  static float size();
  float opacity() const;
  static bool leftHanded();

  // Store a new choice and apply it to every shown layout.
  void setSize(float size);
  void setOpacity(float opacity);
  void setLeftHanded(bool on);

  void apply();

  void awake() override;
  void onEnable() override;
  static void describe(Describe<OnScreenLayout>& d);

 private:
  struct Rest {
    Ref<ui::RectTransform> rt;
    vec2 anchorMin{0}, anchorMax{0}, pivot{0}, anchoredPosition{0};
    vec3 scale{1};
  };
  void remember();
  std::vector<Rest> rest_;
};

}  // namespace platform
