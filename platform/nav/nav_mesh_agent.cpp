/*
 * Keeps an agent's wishes (destination, stopped, arrived) apart from its place in the crowd,
 * crowdIndex_, which is negative while it has none. Calls record the wish first and pass it to the
 * crowd only if the agent is in it, so a destination outlives a stop. Both the navmesh and the
 * crowd may be absent, and the methods check for that before using them.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"

namespace platform {
namespace {
constexpr int kMaxCorners = 1024;
}

// Nothing is changed until the target is known to lie within 4 m of the mesh, so a refused target
// leaves the old destination in force. Asking for the active mesh may run a waiting bake.
bool NavMeshAgent::setDestination(const vec3& target) {
  NavMesh* mesh = NavMesh::active();
  NavMeshHit hit;
  if (!mesh || !mesh->nearestPoint(target, NavMesh::kSearchHalfHeight, hit)) return false;
  // Set before the NavSystem calls, which receive only the agent and have no other way to learn
  // the target.
  destination_ = target;
  hasDestination_ = true;
  arrived_ = false;
  if (crowdIndex_ < 0 && isActiveAndEnabled()) NavSystem::attach(*this);
  if (crowdIndex_ >= 0 && !stopped_) return NavSystem::requestTarget(*this);
  destination_ = hit.position;
  // Kept for when the agent is enabled or resumed; an enabled agent off the mesh cannot go.
  return crowdIndex_ >= 0 || !isActiveAndEnabled();
}

vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : transform().position(); }

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  dtCrowd* crowd = NavSystem::crowd();
  NavMesh* mesh = NavMesh::active();
  if (!mesh) return 0;
  vec3 here = transform().position();
  // A stopped agent has had its crowd target cleared, so its distance comes from the fresh search
  // at the end instead.
  if (crowd && crowdIndex_ >= 0 && !stopped_ && !arrived_) {
    const dtCrowdAgent* ag = crowd->getAgent(crowdIndex_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      // The corners the crowd steers by reach the end on the last stretch; before that the
      // corridor's whole straight path is measured.
      if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        // From the agent to the first corner, then corner to corner: at (0,0,0) with corners
        // (3,0,0) and (3,0,4) the result is 3 + 4 = 7.
        float sum = dtVdist(ag->npos, &ag->cornerVerts[0]);
        for (int i = 1; i < ag->ncorners; ++i) sum += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
        return sum;
      }
      // One static buffer shared by all agents, so calls must not overlap on different threads.
      static float corners[kMaxCorners * 3];
      int n = 0;
      if (dtStatusSucceed(mesh->query()->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                                           ag->corridor.getPathCount(), corners, nullptr, nullptr, &n,
                                                           kMaxCorners)) &&
          n > 0) {
        float sum = dtVdist(ag->npos, corners);
        for (int i = 1; i < n; ++i) sum += dtVdist(&corners[(i - 1) * 3], &corners[i * 3]);
        return sum;
      }
    }
  }
  // Searches anew from the object's position. If no path is found, the straight-line distance
  // stands in for it.
  NavMeshPath path;
  if (!mesh->findPath(here, destination_, path)) return glm::distance(here, destination_);
  // The path starts at the mesh point nearest the object, so the gap between the two is added.
  return glm::distance(here, path.corners.front()) + path.length();
}

// Stopping clears the crowd's target but leaves destination_ alone, which is what lets resuming
// request it again. An agent that has already arrived is not sent off again. Outside the crowd
// only the flag changes.
void NavMeshAgent::setStopped(bool stopped) {
  if (stopped_ == stopped) return;
  stopped_ = stopped;
  dtCrowd* crowd = NavSystem::crowd();
  if (!crowd || crowdIndex_ < 0) return;
  if (stopped) crowd->resetMoveTarget(crowdIndex_);
  else if (hasDestination_ && !arrived_) NavSystem::requestTarget(*this);
}

// Leaves stopped_ as it is, so a stopped agent stays stopped after its path is dropped.
void NavMeshAgent::resetPath() {
  hasDestination_ = false;
  arrived_ = false;
  dtCrowd* crowd = NavSystem::crowd();
  if (crowd && crowdIndex_ >= 0) crowd->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::warp(const vec3& position) {
  NavMesh* mesh = NavMesh::active();
  NavMeshHit hit;
  if (!mesh || !mesh->nearestPoint(position, NavMesh::kSearchHalfHeight, hit)) return false;
  // Must come before the removal, as it still uses crowdIndex_ to clear the target.
  resetPath();
  if (crowdIndex_ >= 0) NavSystem::crowd()->removeAgent(crowdIndex_);
  crowdIndex_ = -1;
  // The object is moved before attach, which receives only the agent, and the old crowd entry is
  // already gone, so the agent joins afresh at the new place.
  transform().setPosition(hit.position);
  // Forgets an earlier failed placement, since the new position may succeed on the same navmesh.
  placedSerial_ = 0;
  if (isActiveAndEnabled()) NavSystem::attach(*this);
  return true;
}

vec3 NavMeshAgent::velocity() const {
  dtCrowd* crowd = NavSystem::crowd();
  if (!crowd || crowdIndex_ < 0) return vec3{0};
  // The crowd's actual velocity, after the acceleration limit, not the one the agent would like to
  // have.
  const float* v = crowd->getAgent(crowdIndex_)->vel;
  return vec3{v[0], v[1], v[2]};
}

void NavMeshAgent::onEnable() { NavSystem::enlist(*this); }
void NavMeshAgent::onDisable() { NavSystem::detach(*this); }
void NavMeshAgent::onDestroy() { NavSystem::detach(*this); }

void NavMeshAgent::describe(Describe<NavMeshAgent>& d) {
  // These names are the keys used in scene data, so renaming one breaks scenes that set it.
  d.field("speed", &NavMeshAgent::speed)
      .field("acceleration", &NavMeshAgent::acceleration)
      .field("angularSpeed", &NavMeshAgent::angularSpeed)
      .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .field("radius", &NavMeshAgent::radius)
      .field("height", &NavMeshAgent::height)
      .field("avoidance", &NavMeshAgent::avoidance)
      .field("avoidanceQuality", &NavMeshAgent::avoidanceQuality)
      .method("setDestination", &NavMeshAgent::setDestinationByValue)
      .method("warp", &NavMeshAgent::warpByValue)
      .method("stop", &NavMeshAgent::stop)
      .method("resume", &NavMeshAgent::resume)
      .method("resetPath", &NavMeshAgent::resetPath)
      .method("remainingDistance", &NavMeshAgent::remainingDistance)
      .method("isStopped", &NavMeshAgent::isStopped);
}

}  // namespace platform
