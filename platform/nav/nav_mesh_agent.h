#pragma once
// A character steered over the navmesh by the scene's DetourCrowd: it finds its way to its
// destination, slows down and turns as its speed, acceleration and angular speed allow, keeps out
// of other agents' way (avoidance) and writes its object's position and facing every frame.
// The object's position is the agent's feet on the mesh.
//
// With no navmesh, or standing off it, the agent logs that once and stands still.
//
// Scene data:
//   - type: NavMeshAgent
//     speed: 3.5               # m/s
//     acceleration: 8          # m/s²
//     angularSpeed: 120        # degrees/s the facing turns towards the motion
//     stoppingDistance: 0.5    # stops this far (along the path) before the destination
//     radius: 0.5
//     height: 2
//     avoidance: true          # false: walks through other agents
//     avoidanceQuality: Medium # Low, Medium, Good or High
#include <span>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

// How hard an agent looks for a way around the others: more samples of possible velocities
// cost more time a frame.
enum class AvoidanceQuality { Low, Medium, Good, High };
inline std::span<const EnumName> enumNames(AvoidanceQuality) {
  static const EnumName names[] = {{"Low", 0}, {"Medium", 1}, {"Good", 2}, {"High", 3}};
  return names;
}

class NavMeshAgent final : public Behaviour {
 public:
  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  bool avoidance = true;
  AvoidanceQuality avoidanceQuality = AvoidanceQuality::Medium;

  // Heads for the mesh point nearest `target`; false when there is no navmesh or the target is
  // off it (the agent then keeps what it was doing).
  bool setDestination(const vec3& target);
  // Where the agent is heading (on the mesh); its own position when it has no destination.
  vec3 destination() const;
  bool hasPath() const { return hasDestination_; }
  // Along the path to the destination; 0 with no destination.
  float remainingDistance() const;
  // A stopped agent keeps its destination and brakes; resuming heads there again.
  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);
  // Moves the agent to the mesh point nearest `position` at once, standing, with no destination.
  bool warp(const vec3& position);
  void resetPath();
  vec3 velocity() const;
  // On the mesh and in the crowd.
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  static void describe(Describe<NavMeshAgent>& d);

 private:
  friend class NavSystem;
  void stop() { setStopped(true); }
  void resume() { setStopped(false); }
  bool setDestinationByValue(vec3 target) { return setDestination(target); }
  bool warpByValue(vec3 position) { return warp(position); }

  int crowdIndex_ = -1;
  uint64_t placedSerial_ = 0;  // the navmesh a failed placement was tried on
  bool hasDestination_ = false;
  bool stopped_ = false;
  bool arrived_ = false;  // within stoppingDistance: braked and holding
  bool warnedOffMesh_ = false;
  vec3 destination_{0};
};

}  // namespace platform
