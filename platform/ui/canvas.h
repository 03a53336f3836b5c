#pragma once
// The root of an interface tree. It maps canvas units to the screen:
//  - ScreenSpaceOverlay: drawn over everything; canvas units times the scale factor are pixels.
//  - ScreenSpaceCamera: a plane `planeDistance` in front of `worldCamera`, filling its view
//    (without a camera it behaves as an overlay).
//  - WorldSpace: a rectangle in the scene, placed by its own Transform; seen through
//    `worldCamera`, or the main camera when none is set.
// With ScaleWithScreenSize the scale factor follows the screen against `referenceResolution`,
// matching width (0), height (1) or a blend in between; ConstantPixelSize uses `scaleFactor`.
// Canvases draw (and take the pointer) by `sortingOrder`, then scene order; overlays above
// camera and world canvases.
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/camera.h"

namespace platform::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
inline std::span<const EnumName> enumNames(RenderMode) {
  static const EnumName names[] = {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}, {"WorldSpace", 2}};
  return names;
}

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline std::span<const EnumName> enumNames(ScaleMode) {
  static const EnumName names[] = {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}};
  return names;
}

class Canvas final : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100;
  int sortingOrder = 0;
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1;  // ConstantPixelSize only

  // Canvas units to pixels for the current screen (nested canvases use their root's).
  float effectiveScaleFactor() const;
  // A canvas with no canvas above it: it owns its rectangle and placement.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The camera the canvas is seen through; null for overlays.
  Camera* eventCamera() const;
  // World point to screen pixels (bottom-left origin) for elements of this canvas.
  vec2 worldToScreen(const vec3& world) const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  // Enabled canvases, in the order they were enabled (scene order for a loaded scene).
  static std::vector<Canvas*> enabledCanvases();

  static void describe(Describe<Canvas>& d);

 private:
  friend class RectTransform;
  // Sizes and places a root canvas's rectangle from the screen (world canvases keep theirs).
  void driveRoot(RectTransform& rt) const;
};

}  // namespace platform::ui
