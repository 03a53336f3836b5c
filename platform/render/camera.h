#pragma once
// A camera renders the scene from its object's placement. Cameras draw in ascending depth;
// a camera that clears only depth (or nothing) draws over the ones before it.
#include <span>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

enum class CameraClearFlags { Skybox, SolidColour, Depth, Nothing };

inline std::span<const EnumName> enumNames(CameraClearFlags) {
  static const EnumName names[] = {{"Skybox", 0}, {"SolidColour", 1}, {"Depth", 2}, {"Nothing", 3}};
  return names;
}

struct Ray {
  vec3 origin{0};
  vec3 direction{0, 0, 1};
};

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Colour backgroundColour{0.19f, 0.30f, 0.47f, 1};
  int cullingMask = -1;  // bit per layer
  vec4 viewportRect{0, 0, 1, 1};  // x, y, width, height as fractions of the screen, from bottom left

  // The enabled camera tagged "MainCamera" (the first in scene order), else null.
  static Camera* main();

  // Screen size in pixels the camera renders to (the app's screen unless told otherwise).
  vec2 pixelSize() const;
  float aspect() const;
  // View: world to eye space in GL's right-handed convention (looking down -Z).
  mat4 viewMatrix() const;
  mat4 projectionMatrix() const;
  // Pixels from the bottom-left corner of the screen; z is the distance along the view axis.
  vec3 worldToScreenPoint(const vec3& world) const;
  vec3 worldToViewportPoint(const vec3& world) const;
  Ray screenPointToRay(const vec2& pixel) const;
  Ray viewportPointToRay(const vec2& viewport) const;

  static void describe(Describe<Camera>& d);
};

}  // namespace platform
