/*
 * Stores a line's points and hands them out as world positions. setPosition overwrites existing
 * slots and doesn't grow the list, so the count must be raised first; worldPoints builds a new
 * list per call and leaves the stored points as they were.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace platform {

// A negative count empties the line; shrinking drops points from the end.
void LineRenderer::setPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::setPosition(int index, vec3 position) {
  if (index < 0 || index >= positionCount()) {
    log::warnf("{}: line point {} is out of range (the line has {})", gameObject().path(), index, positionCount());
    return;
  }
  positions[static_cast<std::size_t>(index)] = position;
}

vec3 LineRenderer::getPosition(int index) const {
  if (index < 0 || index >= positionCount()) return vec3(0);
  return positions[static_cast<std::size_t>(index)];
}

std::vector<vec3> LineRenderer::worldPoints() const {
  std::vector<vec3> out;
  out.reserve(positions.size() + 1);
  for (const vec3& p : positions) out.push_back(useWorldSpace ? p : transform().transformPoint(p));
  // Repeats the first point to close the loop: 3 points give 4, the extra one reserved above. Two
  // points stay an open segment.
  if (loop && out.size() > 2) out.push_back(out.front());
  return out;
}

void LineRenderer::describe(Describe<LineRenderer>& d) {
  d.field("positions", &LineRenderer::positions)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColour", &LineRenderer::startColour)
      .field("endColour", &LineRenderer::endColour)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("loop", &LineRenderer::loop)
      .method("setPositionCount", &LineRenderer::setPositionCount);
}

}  // namespace platform
