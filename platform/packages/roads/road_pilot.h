#pragma once
// Finds the way on the road network for an AI driver or rider and says, each physics step, where
// to aim and how fast to go. It keeps a route of lanes ahead and a driving line through them (the
// lanes' lines, meeting at their corners, a turn back as two quarter turns across the road), aims
// `lookAhead` metres down that line, slows for the corners and the route's end within braking
// range, and keeps its distance to the vehicle ahead in its lane.
//
// Goals: to a destination (the road spot nearest it, then stop); wander (ambient traffic: a
// turn at every junction, never back unless the road ends); chase a target (re-planned every
// `replanInterval` seconds; straight at it once it is near); flee from a threat (at every junction
// the way whose end lies farthest from it). At a junction of three ways or more only one AI
// vehicle crosses at a time (roads::Junctions); the others wait short of it. A vehicle only claims
// a junction when nothing queues in front of it, and one that has stood still for `patience`
// seconds while holding a claim (wedged, blocked) gives it up until it moves again.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/packages/roads/road_graph.h"

namespace platform {
class Rigidbody;
class Transform;
}  // namespace platform

namespace platform::roads {

enum class RoadGoal { None, Destination, Wander, Chase, Flee };

struct PilotSettings {
  float cruiseKmh = 50;       // on straights, within the lanes' speed limits
  float cornerKmh = 25;       // through a right-angle turn
  float lookAhead = 8;        // metres down the line aimed at
  float pastCorner = 1.5f;    // metres past a sharp corner still ahead the aim may go (wide-turning vehicles: more)
  float planBraking = 5;      // m/s² the pilot plans its slowing with
  float followGap = 9;        // metres, centre to centre, kept behind a vehicle at a standstill
  float followTime = 1.2f;    // seconds of gap per m/s of the vehicle ahead
  float laneWidth = 3.4f;     // a vehicle within half of this of the line is in the lane
  float replanInterval = 1;   // seconds between a chase's plans
  float directDistance = 20;  // a chase closer than this goes straight at the target
  float stopDistance = 6;     // a chase pulls up this close
  float rejoinDistance = 12;  // further off the line than this, the route is planned again
  float patience = 5;         // seconds held up behind a vehicle that does not move before going round it
};

struct PilotOrder {
  vec3 aim{0};
  float kmh = 0;
  bool onRoad = false;   // following lanes (false: straight at the target, or nowhere to go)
  bool arrived = false;  // at the destination, or pulled up by the target
  float gap = std::numeric_limits<float>::infinity();  // metres to the vehicle ahead in the lane
};

class RoadPilot {
 public:
  RoadPilot() = default;
  RoadPilot(const RoadPilot&) = delete;
  RoadPilot& operator=(const RoadPilot&) = delete;
  ~RoadPilot();
  void setGoal(RoadGoal goal, Transform* subject = nullptr);
  RoadGoal goal() const { return goal_; }
  void setSeed(uint32_t seed) { rng_ = seed ? seed : 0x9e3779b9u; }

  // One step's order for a vehicle at `pos` facing `heading` going `speedKmh`; `self` is its own
  // body (not a vehicle ahead of itself).
  PilotOrder think(const RoadGraph& g, const vec3& pos, const vec3& heading, float speedKmh, const Rigidbody* self,
                   float dt, const PilotSettings& s);

  // ---- What tests and debug views read ----
  const std::vector<int>& lanes() const { return lanes_; }  // the route's lanes, from the one being driven
  const std::vector<vec3>& line() const { return line_; }
  float crossTrack() const { return crossTrack_; }  // metres right of the line, left negative
  int lanesPassed() const { return passed_; }
  float remaining() const { return end_ - s_; }      // metres to the route's end (infinite while open)
  int plans() const { return plans_; }
  int waitingAt() const { return waitingAt_; }  // the junction node it is waiting to cross, or -1

 private:
  bool plan(const RoadGraph& g, const vec3& pos, const vec3& heading, const PilotSettings& s);
  void extend(const RoadGraph& g, float horizon);
  void rebuildLine(const RoadGraph& g);
  void track(const vec3& pos, bool fresh);
  float speedAhead(const RoadGraph& g, const vec3& heading, const PilotSettings& s) const;
  // The speed that keeps it short of the next junction while another vehicle crosses it.
  // `gap` is the distance to the vehicle ahead in the lane: one queued behind another never
  // claims the junction the other is waiting at.
  float junctionSpeed(const RoadGraph& g, const vec3& pos, float v, float gap, const PilotSettings& s);
  float gapAhead(const vec3& pos, const Rigidbody* self, float range, float laneWidth, float& theirSpeed) const;
  vec3 pointAt(float s) const;
  uint32_t nextRandom();

  RoadGoal goal_ = RoadGoal::None;
  Ref<Transform> subject_;
  unsigned graphId_ = 0;
  std::vector<int> lanes_;
  std::vector<vec3> line_;
  std::vector<float> at_;      // arc length at each line point
  std::vector<int> lineLane_;  // index into lanes_ of the segment leaving each point
  int endLane_ = -1;           // index into lanes_ where a closed route ends, and how far along it
  float endAlong_ = 0;
  float end_ = std::numeric_limits<float>::infinity();
  float s_ = 0;
  int seg_ = 0;
  float crossTrack_ = 0;
  int passed_ = 0;   // lanes reached beyond the first, over every plan
  int dropped_ = 0;  // lanes of this plan dropped from the front, plus passed_ when it was planned
  int plans_ = 0;
  bool planned_ = false;
  float replanIn_ = 0;
  uint32_t rng_ = 0x9e3779b9u;
  std::vector<int> held_;  // junctions this vehicle has claimed
  int waitingAt_ = -1;
  float heldUp_ = 0;   // seconds stopped behind a vehicle that does not move
  float standing_ = 0;  // seconds within a few metres of `standMark_`, for whatever reason
  vec3 standMark_{0};
  float passing_ = 0;  // seconds left of leaving the vehicle ahead to the driver
};

}  // namespace platform::roads
