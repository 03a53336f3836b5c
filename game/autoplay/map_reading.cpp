/*
 * One pass over the enabled markers keeps the closest match, so the cost grows only with their
 * number.
 */
#include "game/autoplay/map_reading.h"

#include "platform/core/transform.h"

namespace game::autoplay {

platform::MiniMapMarker* nearestMarker(platform::MarkerKind kind, const platform::vec3& from, const platform::Transform& self) {
  platform::MiniMapMarker* best = nullptr;
  float bestDistance = 1e9f;
  for (platform::MiniMapMarker* m : platform::MiniMapMarker::enabledMarkers()) {
    if (!m->shown() || m->kind != kind) continue;
    const platform::Transform& t = m->transform();
    if (&t == &self || t.isChildOf(&self)) continue;
    const platform::vec3 p = t.position();
    // Height is dropped: a marker 3 m off along x, 4 m along z and 50 m up counts as 5 m away.
    const float d = glm::length(platform::vec3(p.x - from.x, 0, p.z - from.z));
    if (d < bestDistance) {
      bestDistance = d;
      best = m;
    }
  }
  return best;
}

}  // namespace game::autoplay
