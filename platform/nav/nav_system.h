#pragma once
// Runs the scene's crowd: attaches enabled NavMeshAgents to a DetourCrowd on the active navmesh,
// steps it once a frame by game time before the updates (so `update` sees where agents are this
// frame) and writes the agents' transforms. Draws the navmesh in the debug view.
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/math.h"

struct dtCrowd;

namespace platform {

class NavMeshAgent;

class NavSystem final : public System {
 public:
  // After the input systems, before `update`.
  static constexpr int kOrder = 50;
  void input() override;
  // The navmesh's outlines in the debug view (F3), when it is on.
  void render() override;
  static void reset();
  // Agents attached to the crowd now.
  static int crowdAgentCount();

 private:
  friend class NavMeshAgent;
  static void enlist(NavMeshAgent& a);
  static void detach(NavMeshAgent& a);
  static bool attach(NavMeshAgent& a);
  static dtCrowd* crowd();
  static bool requestTarget(NavMeshAgent& a);
  static void step(float dt);
};

}  // namespace platform
