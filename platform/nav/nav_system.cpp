/*
 * Moves the navmesh agents through one shared DetourCrowd. Agents join a list through enlist, and
 * step attaches them to the crowd, pushes their settings in, advances it, and copies positions and
 * headings back to their transforms. An agent's `crowdIndex_` is its slot in the current crowd, or
 * -1 when it has none, so it must be cleared whenever that crowd is thrown away. The active mesh's
 * serial tells step when the crowd is out of date and render when its outlines are.
 */
#include "platform/nav/nav_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/physics_system.h"
#include "platform/render/debug_lines.h"

namespace platform {
namespace {

// Shared by all of NavSystem's static methods. The crowd is a raw pointer owned here, and `mesh`
// keeps alive the Detour mesh the crowd points into.
struct CrowdState {
  std::vector<Ref<NavMeshAgent>> agents;  // enabled agents, attached or waiting for a mesh
  dtCrowd* crowd = nullptr;
  std::shared_ptr<NavMesh> mesh;  // what the crowd was made on
  uint64_t serial = 0;
  int capacity = 0;
  float maxRadius = 0;
  // The active navmesh's outlines, worked out once for the debug view.
  std::vector<std::pair<vec3, vec3>> edges;
  uint64_t edgesSerial = 0;

  // The crowd goes before the mesh it refers to. Agents' indices are not touched here, so a caller
  // that keeps its agents sets them to -1 itself.
  void freeCrowd() {
    dtFreeCrowd(crowd);
    crowd = nullptr;
    mesh.reset();
  }
};

CrowdState& state() {
  static CrowdState s;
  return s;
}

constexpr int kFirstCapacity = 128;
constexpr float kMinCrowdRadius = 0.5f;
constexpr float kStillSpeed = 0.01f;

// Translates a component's fields into Detour's, clamping out negative values. Ranges scale with
// the radius: 0.4 gives 4.8 for collision queries and 12 for path optimisation. Without avoidance
// the query range is 0 and the avoidance and separation flags stay off.
dtCrowdAgentParams paramsOf(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = std::max(0.01f, a.radius);
  p.height = std::max(0.01f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = a.avoidance ? p.radius * 12.0f : 0.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (a.avoidance) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.separationWeight = 2.0f;
  // Held to 0..3 because makeCrowd fills exactly those four preset slots.
  p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(static_cast<int>(a.avoidanceQuality), 0, 3));
  p.queryFilterType = 0;
  return p;
}

// The caller owns the result. Null means allocation or init failed, and whatever had been
// allocated is freed first.
dtCrowd* makeCrowd(const std::shared_ptr<NavMesh>& mesh, int capacity, float maxRadius) {
  dtCrowd* c = dtAllocCrowd();
  if (!c || !c->init(capacity, maxRadius, mesh->detour())) {
    dtFreeCrowd(c);
    return nullptr;
  }
  // DetourCrowd's customary avoidance presets, one per AvoidanceQuality, low to high.
  const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 2, 3};
  for (int i = 0; i < 4; ++i) {
    // Starts from a copy of the slot's present values, so the fields not set here keep Detour's
    // defaults.
    dtObstacleAvoidanceParams params = *c->getObstacleAvoidanceParams(i);
    params.velBias = 0.5f;
    params.adaptiveDivs = divs[i];
    params.adaptiveRings = rings[i];
    params.adaptiveDepth = depth[i];
    c->setObstacleAvoidanceParams(i, &params);
  }
  return c;
}

// False when the corners the crowd steers by already show more than `distance` to go.
bool nearEnd(const dtCrowdAgent& ag, float distance) {
  // With no corners there is nothing to rule the end out, so the caller's remainingDistance test
  // decides.
  if (ag.ncorners == 0) return true;
  float sum = dtVdist(ag.npos, &ag.cornerVerts[0]);
  // Corners are packed as x, y, z triples. The sum stops as soon as it passes the limit: legs of
  // 1, 2 and 5 against a distance of 2.5 end at 3 with false, and the last leg is not measured.
  for (int i = 1; i < ag.ncorners && sum <= distance; ++i) sum += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
  return sum <= distance;
}

}  // namespace

dtCrowd* NavSystem::crowd() { return state().crowd; }

int NavSystem::crowdAgentCount() {
  int n = 0;
  for (auto& r : state().agents)
    if (NavMeshAgent* a = r.get(); a && a->crowdIndex_ >= 0) ++n;
  return n;
}

void NavSystem::enlist(NavMeshAgent& a) {
  auto& list = state().agents;
  for (auto& r : list)
    if (r.get() == &a) return;
  // Attached at the next crowd step, once the scene's navmesh is baked.
  list.emplace_back(&a);
}

void NavSystem::detach(NavMeshAgent& a) {
  CrowdState& s = state();
  if (a.crowdIndex_ >= 0 && s.crowd) s.crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  // Takes the chance to drop references whose agent is already gone.
  std::erase_if(s.agents, [&](const Ref<NavMeshAgent>& r) { return !r || r.get() == &a; });
}

// Puts an agent into the crowd at the mesh point under it; false (and one log line) when there
// is no navmesh or it stands off the mesh.
bool NavSystem::attach(NavMeshAgent& a) {
  CrowdState& s = state();
  if (a.crowdIndex_ >= 0) return true;
  const auto& mesh = NavMesh::activeShared();
  // An agent that has already failed on this same mesh is not tried again each step; a change of
  // serial gives it another go.
  if (a.placedSerial_ == NavMesh::activeSerial() && a.warnedOffMesh_) return false;
  a.placedSerial_ = NavMesh::activeSerial();
  if (!mesh) {
    if (!a.warnedOffMesh_) log::warnf("NavMeshAgent on {}: there is no navmesh; it stands still", a.gameObject().path());
    a.warnedOffMesh_ = true;
    return false;
  }
  NavMeshHit hit;
  vec3 at = a.transform().position();
  if (!mesh->nearestPoint(at, NavMesh::kSearchHalfHeight, hit)) {
    if (!a.warnedOffMesh_)
      log::warnf("NavMeshAgent on {}: ({:.2f}, {:.2f}, {:.2f}) is not on the navmesh; it stands still",
                 a.gameObject().path(), at.x, at.y, at.z);
    a.warnedOffMesh_ = true;
    return false;
  }
  // The crowd is made (or made bigger) on demand; agents already in it move over as they stand.
  int attached = crowdAgentCount();
  // Detour fixes a crowd's mesh, agent limit and largest radius at init, so exceeding or changing
  // any of them means building a new one.
  bool grow = !s.crowd || s.mesh != mesh || attached + 1 > s.capacity || a.radius > s.maxRadius;
  if (grow) {
    struct Moving {
      NavMeshAgent* agent;
      vec3 position;
    };
    std::vector<Moving> moving;
    // Positions are read out while the old crowd still exists, and only if it was on this same
    // mesh.
    for (auto& r : s.agents)
      if (NavMeshAgent* other = r.get(); other && other->crowdIndex_ >= 0 && s.mesh == mesh)
        moving.push_back({other, vec3{s.crowd->getAgent(other->crowdIndex_)->npos[0],
                                      s.crowd->getAgent(other->crowdIndex_)->npos[1],
                                      s.crowd->getAgent(other->crowdIndex_)->npos[2]}});
    // Cleared before the rebuild, so if makeCrowd fails nobody is left holding a slot in a freed
    // crowd.
    for (auto& r : s.agents)
      if (NavMeshAgent* other = r.get()) other->crowdIndex_ = -1;
    s.freeCrowd();
    // Capacity starts at 128 and doubles, so rebuilds get rarer: with 128 attached, the next agent
    // makes it 256. Neither capacity nor largest radius shrinks until reset.
    s.capacity = std::max(s.capacity, kFirstCapacity);
    while (s.capacity < attached + 1) s.capacity *= 2;
    s.maxRadius = std::max({s.maxRadius, kMinCrowdRadius, a.radius});
    s.crowd = makeCrowd(mesh, s.capacity, s.maxRadius);
    if (!s.crowd) {
      log::error("navmesh: the crowd could not be made; agents will stand still");
      return false;
    }
    s.mesh = mesh;
    s.serial = NavMesh::activeSerial();
    for (auto& m : moving) {
      dtCrowdAgentParams p = paramsOf(*m.agent);
      m.agent->crowdIndex_ = s.crowd->addAgent(&m.position.x, &p);
      // A new crowd knows no targets, so agents still under way have to ask for theirs again.
      if (m.agent->crowdIndex_ >= 0 && m.agent->hasDestination_ && !m.agent->stopped_ && !m.agent->arrived_)
        requestTarget(*m.agent);
    }
  }
  dtCrowdAgentParams p = paramsOf(a);
  a.crowdIndex_ = s.crowd->addAgent(&hit.position.x, &p);
  if (a.crowdIndex_ < 0) return false;
  a.warnedOffMesh_ = false;
  // The transform snaps to the mesh point, so the object and its crowd agent start from the same
  // place.
  a.transform().setPosition(hit.position);
  if (a.hasDestination_ && !a.stopped_ && !a.arrived_) requestTarget(a);
  return true;
}

// Moves `destination_` onto the nearest point of the mesh before asking the crowd for a path.
// Returns false if the agent is not attached yet; the destination is kept, and attach requests it
// later.
bool NavSystem::requestTarget(NavMeshAgent& a) {
  CrowdState& s = state();
  if (!s.crowd || a.crowdIndex_ < 0) return false;
  const float ext[3] = {NavMesh::kSearchHalfWidth, NavMesh::kSearchHalfHeight, NavMesh::kSearchHalfWidth};
  dtPolyRef ref = 0;
  float nearest[3];
  const dtQueryFilter* filter = s.crowd->getFilter(0);
  if (dtStatusFailed(s.mesh->query()->findNearestPoly(&a.destination_.x, ext, filter, &ref, nearest)) || !ref)
    return false;
  a.destination_ = vec3{nearest[0], nearest[1], nearest[2]};
  return s.crowd->requestMoveTarget(a.crowdIndex_, ref, nearest);
}

void NavSystem::input() {
  const Clock& clock = Engine::current().clock();
  step(static_cast<float>(clock.deltaTime));
}

void NavSystem::step(float dt) {
  CrowdState& s = state();
  // Dead references go first, which lets the loops below dereference without testing.
  std::erase_if(s.agents, [](const Ref<NavMeshAgent>& r) { return !r; });
  if (s.crowd && (s.serial != NavMesh::activeSerial())) {
    for (auto& r : s.agents) r->crowdIndex_ = -1;
    s.freeCrowd();
  }
  for (auto& r : s.agents)
    if (r->crowdIndex_ < 0) attach(*r);
  // Written as !(dt > 0) so a NaN is turned away along with zero and negative steps. Attaching has
  // already happened by then, so agents are placed even while time stands still.
  if (!s.crowd || !(dt > 0)) return;

  for (auto& r : s.agents) {
    NavMeshAgent& a = *r;
    if (a.crowdIndex_ < 0) continue;
    // Sent again on each step, so a change to an agent's speed, radius or avoidance takes effect
    // without attaching it anew.
    dtCrowdAgentParams p = paramsOf(a);
    s.crowd->updateAgentParameters(a.crowdIndex_, &p);
  }
  s.crowd->update(dt, nullptr);

  for (auto& r : s.agents) {
    NavMeshAgent& a = *r;
    if (a.crowdIndex_ < 0) continue;
    dtCrowdAgent* ag = s.crowd->getEditableAgent(a.crowdIndex_);
    Transform& t = a.transform();
    t.setPosition(vec3{ag->npos[0], ag->npos[1], ag->npos[2]});
    // Height is dropped so agents turn about the vertical and do not tilt on slopes. Below
    // kStillSpeed the old rotation is kept, as a near-zero velocity has no usable direction to
    // normalise.
    vec3 flat{ag->vel[0], 0, ag->vel[2]};
    if (glm::length(flat) > kStillSpeed) {
      quat want = math::lookRotation(glm::normalize(flat));
      t.setRotation(math::rotateTowards(t.rotation(), want, std::max(0.0f, a.angularSpeed) * dt));
    }
    // Stopping distance: the crowd only knows how to arrive, so the agent brakes here once the
    // rest of its path is short enough.
    if (a.hasDestination_ && !a.stopped_ && !a.arrived_ && a.stoppingDistance > 0 && nearEnd(*ag, a.stoppingDistance) &&
        a.remainingDistance() <= a.stoppingDistance) {
      // Dropping the target alone would let the agent coast, so its velocities are zeroed too.
      // `arrived_` then keeps this branch from running again and stops attach from renewing the
      // request after a rebuild.
      s.crowd->resetMoveTarget(a.crowdIndex_);
      dtVset(ag->vel, 0, 0, 0);
      dtVset(ag->nvel, 0, 0, 0);
      dtVset(ag->dvel, 0, 0, 0);
      a.arrived_ = true;
    }
  }
}

void NavSystem::render() {
  if (!PhysicsSystem::debugView) return;
  CrowdState& s = state();
  NavMesh* mesh = NavMesh::active();
  if (!mesh) return;
  // Outlines are collected once per mesh serial, not once per frame.
  if (s.edgesSerial != NavMesh::activeSerial()) {
    s.edges = mesh->edges();
    s.edgesSerial = NavMesh::activeSerial();
  }
  // A hand's breadth above the mesh, so the outlines are not lost in the floor.
  const vec3 lift{0, 0.05f, 0};
  const Colour colour{0.75f, 0.35f, 1, 1};
  for (auto& [a, b] : s.edges) DebugLines::line(a + lift, b + lift, colour);
}

// Returns everything to its starting state, including the capacity and radius that otherwise only
// grow, and withdraws both the pending bake and the active mesh.
void NavSystem::reset() {
  CrowdState& s = state();
  s.edges.clear();
  s.edgesSerial = 0;
  s.agents.clear();
  s.freeCrowd();
  s.capacity = 0;
  s.maxRadius = 0;
  s.serial = 0;
  NavMesh::setPendingBake(nullptr);
  NavMesh::setActive(nullptr);
}

}  // namespace platform
