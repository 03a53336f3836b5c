#include "platform/render/sun_shadow.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

SunShadowView fitSunShadow(const mat4& inverseViewProjection, float cameraNear, float cameraFar, float distance,
                           const vec3& lightDirection, int resolution, float reach) {
  // The corners of the camera's view between its near plane and `distance`, by sliding the
  // far corners back along each corner ray.
  vec3 corners[8];
  float slice = std::clamp((std::min(distance, cameraFar) - cameraNear) / std::max(cameraFar - cameraNear, 1e-4f), 0.0f, 1.0f);
  for (int i = 0; i < 4; ++i) {
    vec2 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
    vec4 a = inverseViewProjection * vec4(ndc, -1, 1), b = inverseViewProjection * vec4(ndc, 1, 1);
    vec3 nearCorner = vec3(a) / a.w, farCorner = vec3(b) / b.w;
    corners[i] = nearCorner;
    corners[i + 4] = nearCorner + (farCorner - nearCorner) * slice;
  }
  vec3 centre(0);
  for (const vec3& c : corners) centre += c / 8.0f;
  float radius = 0;
  for (const vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
  // A little larger and rounded up, so the box's size does not jitter with float noise.
  radius = std::ceil(radius * 1.02f + 0.5f);

  vec3 dir = glm::normalize(lightDirection);
  vec3 up = std::abs(dir.y) > 0.99f ? vec3(0, 0, 1) : vec3(0, 1, 0);
  mat4 view = glm::lookAt(vec3(0), dir, up);
  float texel = 2 * radius / static_cast<float>(std::max(resolution, 1));
  // Snap the centre to the texel grid in the light's view.
  vec3 lc = vec3(view * vec4(centre, 1));
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  // Light-view depth runs along -Z; the box spans from `reach` before the sphere to its far side.
  mat4 projection = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius, -lc.z - radius - reach, -lc.z + radius);
  SunShadowView out;
  out.viewProjection = projection * view;
  mat4 bias = glm::translate(mat4(1), vec3(0.5f)) * glm::scale(mat4(1), vec3(0.5f));
  out.texture = bias * out.viewProjection;
  out.texelSize = texel;
  return out;
}

}  // namespace platform
