#pragma once
// Where the sun's shadow map looks: an orthographic view along the light that holds the near part
// of a camera's view (from its near plane to `distance` metres). The box is fitted to the sphere
// round that part, so it keeps its size as the camera turns, and moves in whole texels, so the
// shadow edges do not crawl while the camera moves.
#include "platform/core/math.h"

namespace platform {

struct SunShadowView {
  mat4 viewProjection{1};  // world to the light's clip space
  mat4 texture{1};         // world to shadow-map coordinates (x, y in 0..1, depth in 0..1)
  float texelSize = 0;     // metres one shadow-map texel covers
};

// `inverseViewProjection` is the camera's; `cameraNear`/`cameraFar` its clip planes. Casters up
// to `reach` metres from the fitted sphere towards the sun still reach the map.
SunShadowView fitSunShadow(const mat4& inverseViewProjection, float cameraNear, float cameraFar, float distance,
                           const vec3& lightDirection, int resolution, float reach = 80);

}  // namespace platform
