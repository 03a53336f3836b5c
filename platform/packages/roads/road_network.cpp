/*
 * Holds the registered pieces and a cached graph in one static state: adding, removing or
 * invalidating just marks it dirty, and the next graph() call gathers the shapes and rebuilds.
 */
#include "platform/packages/roads/road_network.h"

#include <algorithm>

#include "platform/packages/roads/road_piece.h"

namespace platform::roads {
namespace {

struct State {
  std::vector<RoadPiece*> pieces;
  RoadGraph graph;
  bool dirty = true;
  int builds = 0;
};
State& state() {
  static State s;
  return s;
}

}  // namespace

void RoadNetwork::add(RoadPiece* p) {
  State& s = state();
  if (std::find(s.pieces.begin(), s.pieces.end(), p) == s.pieces.end()) s.pieces.push_back(p);
  s.dirty = true;
}

void RoadNetwork::remove(RoadPiece* p) {
  State& s = state();
  std::erase(s.pieces, p);
  s.dirty = true;
}

void RoadNetwork::invalidate() { state().dirty = true; }
int RoadNetwork::builds() { return state().builds; }

const RoadGraph& RoadNetwork::graph() {
  State& s = state();
  if (s.dirty) {
    std::vector<RoadGraph::Piece> shapes;
    shapes.reserve(s.pieces.size());
    for (const RoadPiece* p : s.pieces) {
      RoadGraph::Piece shape;
      // A piece that refuses to give a shape is skipped but stays registered, so it is tried again
      // at the next rebuild.
      if (p->shape(shape)) shapes.push_back(shape);
    }
    s.graph = RoadGraph::build(shapes);
    s.dirty = false;
    ++s.builds;
  }
  return s.graph;
}

}  // namespace platform::roads
