#pragma once
// Marks a placed road piece for the road network (put it on the piece's root, at the middle of
// its surface): a straight `length` metres along its +Z and `width` across, or a square junction
// `width` on a side. Traffic keeps right; a one-way piece runs along its +Z (Forward) or against it.
#include <span>

#include "platform/core/component.h"
#include "platform/packages/roads/road_graph.h"

namespace platform::roads {

inline std::span<const EnumName> enumNames(RoadKind) {
  static const EnumName names[] = {{"Straight", 0}, {"Junction", 1}};
  return names;
}
inline std::span<const EnumName> enumNames(RoadTraffic) {
  static const EnumName names[] = {{"TwoWay", 0}, {"Forward", 1}, {"Backward", 2}};
  return names;
}

class RoadPiece final : public Behaviour {
 public:
  RoadKind kind = RoadKind::Straight;
  float length = 20;
  float width = 8;
  RoadTraffic traffic = RoadTraffic::TwoWay;
  float laneOffset = -1;   // metres right of the centre line; < 0: a quarter of the width (the middle one way)
  float speedLimit = 50;   // km/h

  // This piece as the graph takes it, or false (logged once, with the object and field) when
  // its numbers cannot make a road.
  bool shape(RoadGraph::Piece& out) const;

  void awake() override;
  void onDestroy() override;
  static void describe(Describe<RoadPiece>& d);

 private:
  mutable bool reported_ = false;
};

}  // namespace platform::roads
