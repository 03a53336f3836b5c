#pragma once
// The loaded scene's road network: the graph of every RoadPiece that has woken, built when a
// driver first asks for it and again after pieces come or go. Pieces are taken where they stand
// then (road pieces are static scenery).
#include <vector>

#include "platform/packages/roads/road_graph.h"

namespace platform::roads {

class RoadPiece;

class RoadNetwork {
 public:
  static const RoadGraph& graph();
  static void add(RoadPiece* p);
  static void remove(RoadPiece* p);
  // Build again on the next ask (after pieces were moved by code).
  static void invalidate();
  static int builds();  // how many times the graph was built (for tests)
};

}  // namespace platform::roads
