#pragma once
// A polyline drawn as a flat ribbon that faces the camera (laser sights, tracers, routes).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class LineRenderer : public Behaviour {
 public:
  std::vector<vec3> positions;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Colour startColour{1, 1, 1, 1};
  Colour endColour{1, 1, 1, 1};
  bool useWorldSpace = true;  // otherwise positions are in the object's local space
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void setPositionCount(int count);
  // Out-of-range indices are ignored with a log line (a line is decoration, not logic).
  void setPosition(int index, vec3 position);
  vec3 getPosition(int index) const;
  // The points in world space, closed when looping.
  std::vector<vec3> worldPoints() const;

  static void describe(Describe<LineRenderer>& d);
};

}  // namespace platform
