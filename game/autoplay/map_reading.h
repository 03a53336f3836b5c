#pragma once
// What a pilot reads off the mini-map, as a player glances at it.
#include "platform/core/math.h"
#include "platform/packages/minimap/mini_map_marker.h"

namespace platform {
class Transform;
}

namespace game::autoplay {

// The nearest icon of `kind` the mini-map shows (by distance over the ground from `from`), not
// one on `self` or its children; null when there is none.
platform::MiniMapMarker* nearestMarker(platform::MarkerKind kind, const platform::vec3& from, const platform::Transform& self);

}  // namespace game::autoplay
