/*
 * Decides, frame by frame, what a character does in each state and when it passes to another. The
 * brain supplies what it knows (target, visibility, last seen position) and carries out the
 * movement; an activity keeps only its own timers and goal. Sight turns a patrol into a hunt or an
 * attack, a lost target turns an attack back into a hunt, and a search that finds nothing ends in
 * patrol. Each change goes through brain.enter(), and most are followed by a return, since the
 * activity is then about to be replaced.
 */
#include "platform/packages/npc/npc_activity.h"

#include <cmath>

#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"

namespace platform {
namespace {
constexpr float kArriveDistance = 0.7f;

// Height is left out: a point 3 east, 4 north and 10 up counts as 5 away.
float flatDistance(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

std::unique_ptr<NPCActivity> NPCActivity::make(NPCState state) {
  switch (state) {
    case NPCState::Patrol: return std::make_unique<PatrolActivity>();
    case NPCState::Hunt: return std::make_unique<HuntActivity>();
    case NPCState::Attack: return std::make_unique<AttackActivity>();
    case NPCState::TakeCover: return std::make_unique<TakeCoverActivity>();
    case NPCState::Flee: return std::make_unique<FleeActivity>();
  }
  // Reached only by a value outside the enum, which then patrols instead of yielding null.
  return std::make_unique<PatrolActivity>();
}

void PatrolActivity::update(NPCBrain& brain) {
  Transform& me = brain.transform();
  if (brain.target && brain.targetVisible) {
    brain.say();
    brain.enter(flatDistance(me.position(), brain.target->position()) <= brain.attackRange ? NPCState::Attack
                                                                                           : NPCState::Hunt);
    return;
  }
  std::vector<Transform*> points;
  // Destroyed points are skipped, so nextPatrolPoint indexes the surviving ones.
  for (auto& p : brain.patrolPoints)
    if (p) points.push_back(p.get());
  if (!points.empty()) {
    int n = static_cast<int>(points.size());
    int& next = brain.nextPatrolPoint;
    // Brings any index into 0..n-1, negatives included: with n = 3, -1 gives 2 and 7 gives 1.
    next = ((next % n) + n) % n;
    vec3 goal = points[static_cast<std::size_t>(next)]->position();
    if (flatDistance(me.position(), goal) <= kArriveDistance) {
      next = (next + 1) % n;
      goal = points[static_cast<std::size_t>(next)]->position();
    }
    brain.moveTo(goal, brain.walkSpeed);
    return;
  }
  if (!(brain.wanderRadius > 0) || !brain.agent) return;
  double now = Time::time();
  // Wandering alternates a pause of 1 to 3 seconds with a walk. If no navmesh lies near the random
  // goal, waiting_ is still cleared, and the brain, still arrived, starts another pause.
  if (!waiting_ && brain.arrived()) {
    waiting_ = true;
    waitUntil_ = now + Random::range(1.0f, 3.0f);
  } else if (waiting_ && now >= waitUntil_) {
    float r = brain.wanderRadius;
    vec3 goal = brain.homePosition() + vec3{Random::range(-r, r), 0, Random::range(-r, r)};
    NavMeshHit hit;
    if (NavMesh::samplePosition(goal, hit, 2.0f)) brain.moveTo(hit.position, brain.walkSpeed);
    waiting_ = false;
  }
}

void HuntActivity::update(NPCBrain& brain) {
  Transform& me = brain.transform();
  double now = Time::time();
  if (brain.target && brain.targetVisible) {
    // Seeing the target again restarts the search clock; -1 means it is not running.
    lostSince_ = -1;
    if (flatDistance(me.position(), brain.target->position()) <= brain.attackRange) {
      brain.enter(NPCState::Attack);
      return;
    }
  }
  // Ordered to hunt the player, it knows where to run; otherwise it goes where it last knew.
  vec3 goal = (brain.huntingPlayer && brain.target) ? brain.target->position() : brain.lastSeenTargetPos;
  if (flatDistance(me.position(), goal) > kArriveDistance) {
    brain.moveTo(goal, brain.runSpeed);
    return;
  }
  brain.standStill();
  // The search time counts from reaching the goal, not from losing sight.
  if (lostSince_ < 0) lostSince_ = now;
  // Looks about where the trail went cold.
  me.rotate({0, 90 * Time::deltaTime(), 0}, false);
  if (now - lostSince_ > brain.searchTime) {
    if (!brain.huntingPlayer) brain.clearTarget();
    brain.enter(NPCState::Patrol);
  }
}

void AttackActivity::enter(NPCBrain& brain) { brain.standStill(); }

void AttackActivity::update(NPCBrain& brain) {
  Transform& me = brain.transform();
  if (!brain.target) {
    brain.enter(NPCState::Patrol);
    return;
  }
  // The extra tenth stops flicker at the edge: with a range of 30 a hunt attacks at 30, but the
  // attack gives up only beyond 33.
  if (!brain.targetVisible || flatDistance(me.position(), brain.target->position()) > brain.attackRange * 1.1f) {
    brain.enter(NPCState::Hunt);
    return;
  }
  brain.standStill();
  brain.faceTowards(brain.lastSeenTargetPos);
  if (brain.useCover && brain.takeNewHit()) {
    brain.enter(NPCState::TakeCover);
    return;
  }
  if (!brain.readyToAttack()) return;
  // Aim is compared on the ground plane, so a target above or below does not block the shot.
  // attackAngle is allowed to either side: 20 accepts 40 degrees in all.
  vec3 to = brain.lastSeenTargetPos - me.position();
  to.y = 0;
  vec3 fwd = me.forward();
  fwd.y = 0;
  if (glm::length(to) > 1e-3f && glm::length(fwd) > 1e-3f) {
    float cosAngle = glm::dot(glm::normalize(to), glm::normalize(fwd));
    if (cosAngle < std::cos(brain.attackAngle * math::kDeg2Rad)) return;
  }
  brain.pullTrigger();
}

void TakeCoverActivity::enter(NPCBrain& brain) {
  // The costly search runs once, on entry; update() only reads its result.
  found_ = brain.findCover(cover_);
  if (found_) brain.moveTo(cover_, brain.runSpeed);
}

void TakeCoverActivity::update(NPCBrain& brain) {
  double now = Time::time();
  if (!found_) {
    // Nowhere to hide: it fights on where it stands.
    brain.enter(brain.target ? NPCState::Attack : NPCState::Patrol);
    return;
  }
  if (!waiting_) {
    brain.moveTo(cover_, brain.runSpeed);
    if (flatDistance(brain.transform().position(), cover_) <= kArriveDistance) {
      brain.standStill();
      waiting_ = true;
      waitUntil_ = now + brain.coverTime;
    }
    return;
  }
  if (brain.target) brain.faceTowards(brain.lastSeenTargetPos);
  if (now >= waitUntil_) brain.enter(brain.target ? NPCState::Hunt : NPCState::Patrol);
}

void FleeActivity::enter(NPCBrain& brain) {
  Transform& me = brain.transform();
  vec3 away = me.position() - brain.dangerPosition();
  away.y = 0;
  // Standing on the danger point gives no direction and could not be normalised, so it backs away.
  if (glm::length(away) < 1e-3f) away = -me.forward();
  away = glm::normalize(away);
  // Straight away first, then ever wider to the sides until the navmesh has room.
  NavMeshHit hit;
  // If every direction fails, the goal is where it stands, and it cowers there.
  goal_ = me.position();
  for (float turn : {0.0f, 35.0f, -35.0f, 70.0f, -70.0f, 110.0f, -110.0f}) {
    vec3 dir = math::angleAxis(turn, math::kUp) * away;
    if (NavMesh::samplePosition(me.position() + dir * brain.fleeDistance, hit, 3.0f)) {
      goal_ = hit.position;
      break;
    }
  }
  brain.moveTo(goal_, brain.runSpeed);
}

void FleeActivity::update(NPCBrain& brain) {
  double now = Time::time();
  if (!waiting_) {
    // Having no agent or no path counts as arriving, so a stuck character cowers instead of
    // waiting for ever.
    if (flatDistance(brain.transform().position(), goal_) <= kArriveDistance || !brain.agent || !brain.agent->hasPath()) {
      brain.standStill();
      waiting_ = true;
      waitUntil_ = now + brain.cowerTime;
    }
    return;
  }
  if (now >= waitUntil_) brain.enter(NPCState::Patrol);
}

}  // namespace platform
