/*
 * Turns a camera's placement and lens settings into matrices, and converts points between world,
 * viewport and screen. Both directions are built from the same view and projection matrices.
 * Nothing is cached: each call reads the transform, the fields and the screen size afresh.
 */
#include "platform/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/app/app.h"
#include "platform/core/game_object.h"

namespace platform {

Camera* Camera::main() {
  for (Camera* c : findObjectsOfType<Camera>())
    if (c->isActiveAndEnabled() && c->compareTag("MainCamera")) return c;
  return nullptr;
}

// The floor of one pixel keeps aspect() and screenPointToRay() from dividing by zero when the
// screen or viewport has no area.
vec2 Camera::pixelSize() const {
  Screen s = App::screen();
  return {std::max(1.0f, static_cast<float>(s.width) * viewportRect.z),
          std::max(1.0f, static_cast<float>(s.height) * viewportRect.w)};
}

float Camera::aspect() const {
  vec2 p = pixelSize();
  return p.x / p.y;
}

mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Built from position and rotation only, so a scaled object does not stretch the view.
  mat4 world = glm::translate(mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // The game's axes are left-handed with +Z forward; GL eye space looks down -Z.
  return glm::scale(mat4(1), vec3(1, 1, -1)) * glm::inverse(world);
}

mat4 Camera::projectionMatrix() const {
  // Keeps both planes positive and apart: a near plane of 0.3 with a far plane of 0.1 gives a far
  // plane of 0.3003.
  float nearClip = std::max(nearClipPlane, 1e-4f);
  float farClip = std::max(farClipPlane, nearClip * 1.001f);
  float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
  return glm::perspective(glm::radians(fov), aspect(), nearClip, farClip);
}

vec3 Camera::worldToViewportPoint(const vec3& world) const {
  vec4 eye = viewMatrix() * vec4(world, 1);
  vec4 clip = projectionMatrix() * eye;
  // A point level with the eye has w near zero, and the tiny value avoids dividing by it. Points
  // behind the camera still return, with a negative z.
  float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -eye.z};
}

vec3 Camera::worldToScreenPoint(const vec3& world) const {
  vec3 v = worldToViewportPoint(world);
  Screen s = App::screen();
  vec2 size = pixelSize();
  return {viewportRect.x * static_cast<float>(s.width) + v.x * size.x,
          viewportRect.y * static_cast<float>(s.height) + v.y * size.y, v.z};
}

Ray Camera::viewportPointToRay(const vec2& viewport) const {
  mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
  vec2 ndc = viewport * 2.0f - 1.0f;
  // Unprojects the point on the near (-1) and far (1) planes, so the ray starts on the near plane
  // and not at the camera.
  vec4 a = inv * vec4(ndc, -1, 1), b = inv * vec4(ndc, 1, 1);
  vec3 pa = vec3(a) / a.w, pb = vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

Ray Camera::screenPointToRay(const vec2& pixel) const {
  Screen s = App::screen();
  vec2 size = pixelSize();
  vec2 origin(viewportRect.x * static_cast<float>(s.width), viewportRect.y * static_cast<float>(s.height));
  return viewportPointToRay((pixel - origin) / size);
}

void Camera::describe(Describe<Camera>& d) {
  d.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColour", &Camera::backgroundColour)
      .field("cullingMask", &Camera::cullingMask)
      .field("viewportRect", &Camera::viewportRect);
}

}  // namespace platform
