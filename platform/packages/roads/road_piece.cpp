/*
 * Turns a placed piece's fields and transform into the plain shape the graph is built from, and
 * keeps the piece registered with the network from awake until destroy.
 */
#include "platform/packages/roads/road_piece.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/packages/roads/road_network.h"

namespace platform::roads {

void RoadPiece::describe(Describe<RoadPiece>& d) {
  d.field("kind", &RoadPiece::kind)
      .field("length", &RoadPiece::length)
      .field("width", &RoadPiece::width)
      .field("traffic", &RoadPiece::traffic)
      .field("laneOffset", &RoadPiece::laneOffset)
      .field("speedLimit", &RoadPiece::speedLimit);
}

bool RoadPiece::shape(RoadGraph::Piece& out) const {
  const char* bad = nullptr;
  float value = 0;
  auto check = [&](const char* field, float v, bool ok) {
    // Keeps just the first failure; isfinite is tested too, since an infinite length would pass
    // length > 0.
    if (!bad && !(std::isfinite(v) && ok)) {
      bad = field;
      value = v;
    }
  };
  check("length", length, length > 0 || kind == RoadKind::Junction);
  check("width", width, width > 0);
  check("speedLimit", speedLimit, speedLimit > 0);
  // With width 8 an offset of 3.9 passes and 4 fails; negatives pass, as they ask for the default.
  check("laneOffset", laneOffset, laneOffset < width * 0.5f);
  if (bad) {
    if (!reported_)
      log::errorf("{}: RoadPiece: field \"{}\" cannot make a road (found {}); the piece is left out of the road network",
                  gameObject().path(), bad, value);
    reported_ = true;
    return false;
  }
  const Transform& t = transform();
  out.kind = kind;
  out.centre = t.position();
  vec3 along = t.forward();
  // Flattened so a sloping piece still gives a level unit direction; one pointing straight up or
  // down falls back to kForward.
  along.y = 0;
  out.along = glm::length(along) > 1e-3f ? glm::normalize(along) : math::kForward;
  out.length = length;
  out.width = width;
  out.traffic = traffic;
  out.laneOffset = laneOffset;
  out.speedLimit = speedLimit;
  return true;
}

void RoadPiece::awake() { RoadNetwork::add(this); }
void RoadPiece::onDestroy() { RoadNetwork::remove(this); }

}  // namespace platform::roads
