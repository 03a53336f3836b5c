#pragma once
// Moves a node along a path of scene nodes at a steady speed, facing the way it goes. The path
// runs from the first waypoint to the last, then back to the first (Loop), back along itself
// (PingPong) or ends there (Once). Waypoints are read where they are each frame, so a path may
// move. Several movers on one object each keep their own path, node and state.
//
// Scene data:
//   - type: WaypointMover
//     waypoints: ["@wp1", "@wp2", "@wp3"]
//     target: "@turret"     # the node moved; empty = this object
//     speed: 4              # m/s of game time
//     mode: PingPong        # Loop, PingPong or Once
//     faceMotion: true
//     playOnStart: true     # starts at the first waypoint before the first frame
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

enum class WaypointMode { Loop, PingPong, Once };
inline std::span<const EnumName> enumNames(WaypointMode) {
  static const EnumName names[] = {{"Loop", 0}, {"PingPong", 1}, {"Once", 2}};
  return names;
}

class WaypointMover final : public Behaviour {
 public:
  std::vector<Ref<Transform>> waypoints;
  Ref<Transform> target;
  float speed = 5.0f;
  WaypointMode mode = WaypointMode::Loop;
  bool faceMotion = true;
  bool playOnStart = true;

  // Puts the node on the first waypoint and sets off.
  void play();
  // Holds where it is; resume goes on from there.
  void pause();
  void resume();
  // Ends the run where the node is; play starts over.
  void stop();
  bool isMoving() const { return moving_ && !paused_; }
  bool isPaused() const { return paused_; }
  // A Once path that reached its last waypoint.
  bool isFinished() const { return finished_; }
  // The waypoint being headed for.
  int nextWaypoint() const { return next_; }

  void start() override;
  void update() override;

  static void describe(Describe<WaypointMover>& d);

 private:
  Transform& moved() const;
  int validCount() const;
  // Picks the waypoint after `next_`; false when a Once path has ended.
  bool advanceIndex();

  int next_ = 0;
  int direction_ = 1;
  bool moving_ = false;
  bool paused_ = false;
  bool finished_ = false;
  bool warned_ = false;
};

}  // namespace platform
