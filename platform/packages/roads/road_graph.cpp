/*
 * Turns road pieces into a directed graph of lanes and answers questions about it. build() joins
 * piece ends into nodes, adds lanes between them and marks the lanes that lead to dead ends;
 * nearest() puts a point on a lane and path() finds the cheapest run of lanes between two. Nodes
 * and lanes refer to each other by index, so their order must not change once built. Lengths and
 * distances are measured flat, without height.
 */
#include "platform/packages/roads/road_graph.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace platform::roads {
namespace {

vec3 flat(vec3 v) { return {v.x, 0, v.z}; }
// For a direction of (0, 0, 1) the cross product with up gives (1, 0, 0).
vec3 rightOf(const vec3& dir) { return glm::cross(math::kUp, dir); }

}  // namespace

// Returns the first node within the tolerance, not the closest, so the order in which nodes were
// added decides between two candidates.
int RoadGraph::findNode(const vec3& p, float tolerance) const {
  for (std::size_t i = 0; i < nodes_.size(); ++i)
    if (glm::length(flat(nodes_[i].position - p)) <= tolerance) return static_cast<int>(i);
  return -1;
}

int RoadGraph::nodeAt(const vec3& p, float tolerance) {
  int found = findNode(p, tolerance);
  if (found >= 0) return found;
  // The node keeps the position of the first end that made it; later ends within the tolerance
  // snap to it.
  nodes_.push_back({p, {}});
  return static_cast<int>(nodes_.size()) - 1;
}

void RoadGraph::addLane(int from, int to, float offset, float speedLimit) {
  // Both ends of a very short piece can join into one node, which leaves no lane to make.
  if (from == to) return;
  RoadLane l;
  l.from = from;
  l.to = to;
  l.offset = offset;
  l.speedLimit = speedLimit;
  // Measured between the joined nodes, so it can differ a little from the piece's own length.
  l.length = glm::length(flat(nodes_[static_cast<std::size_t>(to)].position - nodes_[static_cast<std::size_t>(from)].position));
  int id = static_cast<int>(lanes_.size());
  // Links opposite lanes both ways. For a two-way straight, the second lane finds the first among
  // those leaving its target node, and each stores the other's index.
  for (int other : nodes_[static_cast<std::size_t>(to)].out)
    if (lanes_[static_cast<std::size_t>(other)].to == from) {
      l.reverse = other;
      lanes_[static_cast<std::size_t>(other)].reverse = id;
    }
  lanes_.push_back(l);
  nodes_[static_cast<std::size_t>(from)].out.push_back(id);
}

RoadGraph RoadGraph::build(std::span<const Piece> pieces, float joinTolerance) {
  static unsigned builds = 0;
  RoadGraph g;
  g.id_ = ++builds;
  // Straights first: their ends are the nodes the junctions' sides look for.
  for (const Piece& p : pieces) {
    if (p.kind != RoadKind::Straight) continue;
    // The direction needs a horizontal part, since normalizing a zero vector gives NaN.
    vec3 along = glm::normalize(flat(p.along));
    int back = g.nodeAt(p.centre - along * (p.length * 0.5f), joinTolerance);
    int front = g.nodeAt(p.centre + along * (p.length * 0.5f), joinTolerance);
    bool twoWay = p.traffic == RoadTraffic::TwoWay;
    // A negative laneOffset asks for the default: on a two-way road 8 wide the lanes run 2 from
    // the centre line, the middle of each half, and a one-way lane runs along the centre.
    float offset = p.laneOffset >= 0 ? p.laneOffset : (twoWay ? p.width * 0.25f : 0.0f);
    if (p.traffic != RoadTraffic::Backward) g.addLane(back, front, offset, p.speedLimit);
    if (p.traffic != RoadTraffic::Forward) g.addLane(front, back, offset, p.speedLimit);
  }
  // A junction's side is open where a straight's end or another junction's side meets it.
  std::vector<vec3> sides;
  // Sides are gathered for all junctions before lanes are made, so that one junction can meet
  // another that comes later in the list.
  for (const Piece& p : pieces) {
    if (p.kind != RoadKind::Junction) continue;
    vec3 along = glm::normalize(flat(p.along)), across = rightOf(along);
    for (vec3 d : {along, -along, across, -across}) sides.push_back(p.centre + d * (p.width * 0.5f));
  }
  std::size_t side = 0;
  for (const Piece& p : pieces) {
    if (p.kind != RoadKind::Junction) continue;
    int middle = g.nodeAt(p.centre, joinTolerance);
    float offset = p.laneOffset >= 0 ? p.laneOffset : p.width * 0.25f;
    // The side index moves on even when a side is skipped, which keeps it in step with the list
    // gathered above.
    for (int k = 0; k < 4; ++k, ++side) {
      const vec3& s = sides[side];
      bool open = g.findNode(s, joinTolerance) >= 0;
      // Each junction added four sides in a row, so index / 4 tells which junction a side belongs
      // to: sides 4 to 7 are the second's, and a junction cannot open its own sides.
      for (std::size_t other = 0; other < sides.size() && !open; ++other)
        open = other / 4 != side / 4 && glm::length(flat(sides[other] - s)) <= joinTolerance;
      if (!open) continue;
      int end = g.nodeAt(s, joinTolerance);
      g.addLane(middle, end, offset, p.speedLimit);
      g.addLane(end, middle, offset, p.speedLimit);
    }
  }
  // Lanes into dead ends: peeled off from the ends inwards, a lane whose every way on (turning
  // back aside) is a dead end being one itself. What remains goes round for ever.
  for (bool peeled = true; peeled;) {
    // Passes repeat until one changes nothing, which must happen because a lane's mark is only
    // ever cleared here. On a two-way road A-B-C with nothing beyond, B to C can only turn back
    // and is cleared, and then A to B has no way on either.
    peeled = false;
    for (RoadLane& l : g.lanes_) {
      if (!l.leadsOn) continue;
      bool on = false;
      for (int next : g.nodes_[static_cast<std::size_t>(l.to)].out)
        on = on || (next != l.reverse && g.lanes_[static_cast<std::size_t>(next)].leadsOn);
      if (!on) {
        l.leadsOn = false;
        peeled = true;
      }
    }
  }
  return g;
}

vec3 RoadGraph::laneDirection(int lane) const {
  const RoadLane& l = lanes_[static_cast<std::size_t>(lane)];
  vec3 d = flat(nodes_[static_cast<std::size_t>(l.to)].position - nodes_[static_cast<std::size_t>(l.from)].position);
  float len = glm::length(d);
  // Nodes that nearly coincide would mean dividing by almost zero, so a fixed direction stands in.
  return len > 1e-4f ? d / len : math::kForward;
}

vec3 RoadGraph::laneStart(int lane) const {
  const RoadLane& l = lanes_[static_cast<std::size_t>(lane)];
  // The offset is to the right of travel, so two opposite lanes with the same positive offset lie
  // on either side of the centre line.
  return nodes_[static_cast<std::size_t>(l.from)].position + rightOf(laneDirection(lane)) * l.offset;
}

vec3 RoadGraph::laneEnd(int lane) const {
  const RoadLane& l = lanes_[static_cast<std::size_t>(lane)];
  return nodes_[static_cast<std::size_t>(l.to)].position + rightOf(laneDirection(lane)) * l.offset;
}

vec3 RoadGraph::pointOn(int lane, float along) const {
  return laneStart(lane) + laneDirection(lane) * std::clamp(along, 0.0f, lanes_[static_cast<std::size_t>(lane)].length);
}

RoadSpot RoadGraph::nearest(const vec3& p, const vec3& heading) const {
  RoadSpot best;
  float bestScore = std::numeric_limits<float>::infinity();
  vec3 h = flat(heading);
  // A heading with almost no horizontal part is ignored. Otherwise facing along a lane adds 0 to
  // its score, across it 4 and against it 8, so a lane 5 away in the right direction beats one 1
  // away in the wrong one.
  bool useHeading = glm::length(h) > 1e-3f;
  if (useHeading) h = glm::normalize(h);
  for (std::size_t i = 0; i < lanes_.size(); ++i) {
    int lane = static_cast<int>(i);
    vec3 a = laneStart(lane), dir = laneDirection(lane);
    float along = std::clamp(glm::dot(flat(p - a), dir), 0.0f, lanes_[i].length);
    float distance = glm::length(flat(p - (a + dir * along)));
    // Facing against a lane is as bad as being a lane's width away from it.
    float score = distance + (useHeading ? (1 - glm::dot(h, dir)) * 4 : 0);
    if (score < bestScore) {
      bestScore = score;
      // The spot carries the true distance, without the heading penalty. With no lanes the default
      // spot is returned.
      best = {lane, along, distance};
    }
  }
  return best;
}

// The result includes both end lanes. It is empty when an index is out of range or the target
// cannot be reached.
std::vector<int> RoadGraph::path(int fromLane, int toLane, float uTurnCost) const {
  if (fromLane < 0 || toLane < 0 || fromLane >= static_cast<int>(lanes_.size()) || toLane >= static_cast<int>(lanes_.size()))
    return {};
  if (fromLane == toLane) return {fromLane};
  // Dijkstra over lanes (a lane is a node and its direction), so a turn back can be priced.
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> cost(lanes_.size(), inf);
  std::vector<int> came(lanes_.size(), -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  cost[static_cast<std::size_t>(fromLane)] = 0;
  open.push({0, fromLane});
  while (!open.empty()) {
    auto [c, lane] = open.top();
    open.pop();
    // A lane is pushed again whenever its cost falls, so older, dearer entries are skipped here.
    if (c > cost[static_cast<std::size_t>(lane)]) continue;
    // With costs that are not negative, the first time the target is taken from the queue its cost
    // is final.
    if (lane == toLane) break;
    const RoadLane& l = lanes_[static_cast<std::size_t>(lane)];
    for (int next : nodes_[static_cast<std::size_t>(l.to)].out) {
      // The starting lane's own length is not counted. Turning back onto a lane 30 long with a
      // uTurnCost of 100 costs 130.
      float step = lanes_[static_cast<std::size_t>(next)].length + (next == l.reverse ? uTurnCost : 0);
      float nc = c + step;
      if (nc < cost[static_cast<std::size_t>(next)]) {
        cost[static_cast<std::size_t>(next)] = nc;
        came[static_cast<std::size_t>(next)] = lane;
        open.push({nc, next});
      }
    }
  }
  if (came[static_cast<std::size_t>(toLane)] < 0) return {};
  std::vector<int> out;
  // Walks back from the target to the starting lane, which gives the lanes in reverse order.
  for (int lane = toLane; lane >= 0; lane = lane == fromLane ? -1 : came[static_cast<std::size_t>(lane)]) out.push_back(lane);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace platform::roads
