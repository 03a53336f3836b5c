#pragma once
// The road network as a graph of lanes. Nodes are points on the roads' centre lines where pieces
// meet (and the middle of every junction); a lane is one direction of travel from node to node,
// driven `offset` metres to the right of the centre line. Built from the placed road pieces: a
// straight piece joins its two ends (both ways, or one way), a junction joins each of its four
// sides that meets another piece to its middle. Ends closer than the join tolerance are one node.
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform::roads {

enum class RoadKind { Straight, Junction };
enum class RoadTraffic { TwoWay, Forward, Backward };  // Forward: along the piece's +Z only

struct RoadNode {
  vec3 position{0};       // on the centre line
  std::vector<int> out;  // lanes leaving it
};

struct RoadLane {
  int from = -1, to = -1;
  float offset = 2;       // metres right of the centre line, in the direction of travel
  float speedLimit = 50;  // km/h
  float length = 0;       // metres, node to node
  int reverse = -1;       // the lane the other way between the same nodes, or -1
  bool leadsOn = true;    // from it the roads go on for ever without turning back (false: only dead ends ahead)
};

// Where a point is on the network: the lane whose driving line is nearest, how far along it and
// how far from it.
struct RoadSpot {
  int lane = -1;
  float along = 0;
  float distance = std::numeric_limits<float>::infinity();
  explicit operator bool() const { return lane >= 0; }
};

class RoadGraph {
 public:
  // One placed piece, in world space.
  struct Piece {
    RoadKind kind = RoadKind::Straight;
    vec3 centre{0};
    vec3 along{0, 0, 1};   // the piece's +Z, flat
    float length = 20;     // straights, along `along`; junctions are width × width
    float width = 8;
    RoadTraffic traffic = RoadTraffic::TwoWay;
    float laneOffset = -1;  // < 0: a quarter of the width both ways, the middle one way
    float speedLimit = 50;
  };

  static RoadGraph build(std::span<const Piece> pieces, float joinTolerance = 0.75f);

  const std::vector<RoadNode>& nodes() const { return nodes_; }
  const std::vector<RoadLane>& lanes() const { return lanes_; }
  bool empty() const { return lanes_.empty(); }
  // Every build is a new graph: routes planned on an older one are planned again.
  unsigned id() const { return id_; }

  // The driving line of a lane: from its start to its end, offset to the right.
  vec3 laneStart(int lane) const;
  vec3 laneEnd(int lane) const;
  vec3 laneDirection(int lane) const;  // flat, unit
  vec3 pointOn(int lane, float along) const;

  // The lane nearest to `p`; with a heading, lanes going the other way count as farther.
  RoadSpot nearest(const vec3& p, const vec3& heading = vec3(0)) const;
  // The cheapest chain of lanes that follows `fromLane` and ends with `toLane` (both included),
  // by length, a turn back onto the reverse lane costing `uTurnCost` metres more. Empty when no
  // chain leads there.
  std::vector<int> path(int fromLane, int toLane, float uTurnCost = 60) const;

 private:
  int nodeAt(const vec3& p, float tolerance);
  int findNode(const vec3& p, float tolerance) const;
  void addLane(int from, int to, float offset, float speedLimit);

  std::vector<RoadNode> nodes_;
  std::vector<RoadLane> lanes_;
  unsigned id_ = 0;
};

}  // namespace platform::roads
