#pragma once
// Immediate-mode debug lines: any system submits world-space lines during a frame; the
// renderer draws them over the world, after the scene of each camera, and the list empties at
// the end of the frame. Costs nothing while nobody submits.
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct DebugLine {
  vec3 from, to;
  Colour colour;
};

class DebugLines {
 public:
  static void line(const vec3& from, const vec3& to, const Colour& colour);
  // The twelve edges of a box given by its centre, half sizes and rotation.
  static void box(const vec3& centre, const vec3& half, const quat& rotation, const Colour& colour);
  static void cross(const vec3& at, float size, const Colour& colour);
  static const std::vector<DebugLine>& lines();
  static void clear();
  // Draws the submitted lines with GL for one camera (the renderer's hook; needs its context).
  static void draw(const mat4& viewProjection);
};

}  // namespace platform
