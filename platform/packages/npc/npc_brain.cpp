/*
 * Holds a character's senses, its knowledge of its target and the controls its activities use to
 * move and attack. Each update() refreshes the player's position, looks about at intervals, runs
 * the current activity and then writes the animator, so decisions use this frame's knowledge and
 * the animation shows the resulting state. Hits and shots arrive from outside through onAttacked()
 * and hearShot(), which may change the target and state between updates. All state changes pass
 * through enter(), which builds a new activity. The target, its visibility and lastSeenTargetPos
 * are shared by looking, hearing and the activities.
 */
#include "platform/packages/npc/npc_brain.h"

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/packages/npc/attack_handler.h"
#include "platform/packages/npc/npc_activity.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/npc_spawner.h"
#include "platform/packages/npc/npc_senses.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"

namespace platform {
namespace {
constexpr int kLeanLayer = 20;
constexpr float kArriveDistance = 0.7f;
constexpr float kRepathDistance = 0.75f;
// Within this, a player behind its back is close enough to stab it.
constexpr float kBehindDistance = 3.0f;

// One bit for each animator parameter; writeAnimator() records which ones the character's animator
// has, and only those are written.
enum AnimatorParam : uint8_t { kSpeed = 1, kAim = 2, kFire = 4, kCrouch = 8, kFlee = 16, kCower = 32, kGrounded = 64 };

float flatDistance(const vec3& a, const vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

// Finds the player on first need and keeps it, preferring the registry's over a search by tag. A
// player that was known and has since been destroyed is not looked for again: the reference is
// empty but no longer unset. The lean node is sought among the direct children only.
GameObject* NPCBrain::player() const {
  if (playerObj) return playerObj.get();
  auto* self = const_cast<NPCBrain*>(this);
  if (playerObj.unset()) {
    if (registry && registry->player) self->playerObj = registry->player;
    else self->playerObj = GameObject::findWithTag("Player");
  }
  if (playerObj && playerLean.unset()) {
    playerObj->transform();
    for (Transform* c : playerObj->transform().children())
      if (c->gameObject().layer() == kLeanLayer) self->playerLean = c;
  }
  return playerObj.get();
}

// The lean node counts as the player too, so a shot credited to it is still the player's.
bool NPCBrain::isPlayer(const Transform* t) const {
  GameObject* p = player();
  return t && p && (t == &p->transform() || (playerLean && t == playerLean.get()));
}

AttackHandler* NPCBrain::attackHandler() const { return gameObject().getComponent<AttackHandler>(); }

float NPCBrain::playerCapsuleHeight() const {
  GameObject* p = player();
  if (!p) return 2.0f;
  auto* mover = p->getComponentInChildren<CharacterMover>(true);
  return mover ? mover->height() : 2.0f;
}

vec3 NPCBrain::eyePosition() const { return transform().position() + vec3{0, eyeHeight, 0}; }

vec3 NPCBrain::aimPoint(const Transform& who) const { return who.position() + vec3{0, targetEyeHeight, 0}; }

bool NPCBrain::canSee(const vec3& point, const Transform* who) const {
  SightCone cone{eyePosition(), transform().forward(), sightRange, sightAngle};
  return NPCSenses::canSee(cone, point, who, &transform(), searchMask);
}

void NPCBrain::awake() {
  // Only a reference never set is filled in; one that was set and has since lost its object stays
  // empty.
  if (!agent && agent.unset()) agent = gameObject().getComponent<NavMeshAgent>();
  if (!animator && animator.unset()) animator = gameObject().getComponent<Animator>();
  if (!voice && voice.unset()) voice = gameObject().getComponent<AudioSource>();
  if (colliders.empty())
    for (Collider* c : gameObject().getComponentsInChildren<Collider>(true)) colliders.emplace_back(c);
}

void NPCBrain::start() {
  // The point wandering is measured from, fixed here however far the character later goes.
  home_ = transform().position();
  if (!registry && registry.unset()) registry = findObjectOfType<NPCRegistry>();
  if (registry) registry->add(&gameObject());
  player();
  // Spread the looks of a crowd over the interval so they do not all cast in one frame.
  nextLook_ = Time::time() + sightInterval * Random::value();
}

void NPCBrain::onEnable() {
  // Before a registry is known this does nothing; start() finds one and adds the character itself.
  if (registry && isActiveAndEnabled()) registry->add(&gameObject());
}

void NPCBrain::onDisable() {
  // A brain switched off (a death, a cut-scene) leaves no raised gun behind.
  if (animator && (animatorParams_ & kAim)) animator->setBool("Aim", false);
}

// Faction 0 has no enemies and is nobody's enemy; otherwise any two different factions are
// hostile.
bool NPCBrain::hostileTo(const NPCBrain& other) const {
  return &other != this && faction != 0 && other.faction != 0 && other.faction != faction;
}

bool NPCBrain::hostileToPlayer() const {
  // Without a registry the player's side is taken as 1, so faction 2 is hostile to the player
  // while 0 and 1 are not.
  int playerSide = registry ? registry->playerFaction : 1;
  return faction != 0 && faction != playerSide;
}

void NPCBrain::setTarget(Transform* who) {
  target = who;
  targetAI = who ? who->gameObject().getComponent<NPCBrain>() : nullptr;
  // Taken without a sight check, so a hunt has somewhere to run even if the target has not been
  // seen.
  if (who) lastSeenTargetPos = who->position();
}

// lastSeenTargetPos is kept on purpose: a hunt without a target still runs to it.
void NPCBrain::clearTarget() {
  target.reset();
  targetAI.reset();
  targetVisible = false;
}

void NPCBrain::huntPlayer() {
  GameObject* p = player();
  // Side and range change even when there is no player to hunt.
  faction = 2;
  attackRange = 30;
  if (!p) {
    log::warnf("NPCBrain on {}: told to hunt the player, but there is no player", gameObject().path());
    return;
  }
  setTarget(&p->transform());
  // An unset targetAI tells look() that this target has no brain whose state needs checking.
  targetAI.reset();
  // Aims a quarter of the capsule's height above the player's position: 0.5 for a height of 2.
  targetEyeHeight = 0.25f * playerCapsuleHeight();
  enter(NPCState::Hunt);
}

void NPCBrain::onAttacked(Transform* attacker, bool byPlayer) {
  lastAttackedTime = Time::time();
  if (isCivilian()) {
    // An unknown attacker leaves the earlier danger point in place.
    if (attacker) fleeFrom_ = attacker->position();
    enter(NPCState::Flee);
    return;
  }
  if (byPlayer) {
    if (ignoreFriendlyFire) return;
    GameObject* p = player();
    if (!p) return;
    setTarget(&p->transform());
    targetAI.reset();
    targetEyeHeight = 0.25f * playerCapsuleHeight();
    playerAttacked = true;
    alreadyDamaged = true;
  } else {
    NPCBrain* other = attacker ? attacker->gameObject().getComponent<NPCBrain>() : nullptr;
    // Hits from something without a brain, or from its own side, change neither target nor state.
    if (!other || other->faction == faction) return;
    setTarget(attacker);
    targetEyeHeight = other->eyeHeight;
    alreadyDamaged = true;
  }
  // An attack or a run for cover is not interrupted; it carries on with the new target.
  if (state != NPCState::Attack && state != NPCState::TakeCover) enter(NPCState::Hunt);
}

void NPCBrain::hearShot(const vec3& position, Transform* shooter, int shooterFaction) {
  if (!isActiveAndEnabled()) return;
  // Its own gun, or one held by a child object, does not alarm it.
  if (shooter && (shooter == &transform() || shooter->isChildOf(&transform()))) return;
  if (glm::length(position - transform().position()) > hearingRadius) return;
  if (isCivilian()) {
    fleeFrom_ = position;
    // A civilian still running keeps its course; one already cowering runs again from the new
    // shot.
    if (state != NPCState::Flee || !activity_ || activity_->waiting()) enter(NPCState::Flee);
    return;
  }
  bool fromPlayer = isPlayer(shooter);
  // For the player's shots the registry's side decides and shooterFaction is ignored. For others,
  // a brain of faction 2 reacts to 1 or 3, but not to 2 or 0.
  if (fromPlayer ? !hostileToPlayer() : (shooterFaction == faction || shooterFaction == 0)) return;
  if (state == NPCState::Attack && targetVisible) return;  // busy with what it sees
  if (shooter && (!target || !targetVisible)) {
    setTarget(shooter);
    if (fromPlayer) targetAI.reset();
  }
  // Replaces the shooter's own position stored by setTarget(): it runs to where the shot was
  // heard.
  lastSeenTargetPos = position;
  enter(NPCState::Hunt);
}

void NPCBrain::look() {
  if (isCivilian()) return;
  // A target that died, left or was hidden is no target.
  if (target) {
    // The brain is checked as well as the object, since a character whose brain is switched off
    // may still be standing in the scene.
    bool gone = !target->gameObject().activeInHierarchy() ||
                (!targetAI.unset() && (!targetAI || !targetAI->isActiveAndEnabled()));
    if (gone) clearTarget();
  } else if (!target.unset()) {
    clearTarget();
  }
  // A target in sight is kept even if another comes nearer; the choice is reopened only once it is
  // lost from view.
  if (!target || !targetVisible) pickTarget();
  if (!target) {
    targetVisible = false;
    return;
  }
  // Checked again because pickTarget() may find nobody and leave the old, unseen target. The last
  // seen position then stays where sight was lost.
  targetVisible = canSee(aimPoint(*target), target.get());
  if (targetVisible) lastSeenTargetPos = target->position();
}

// Takes the nearest enemy in view. Distance and cone are tested before the line of sight, so a
// cast is spent only on candidates that could win: after one at 8 is accepted, one at 12 is
// dropped at once.
void NPCBrain::pickTarget() {
  SightCone cone{eyePosition(), transform().forward(), sightRange, sightAngle};
  Transform* best = nullptr;
  NPCBrain* bestAI = nullptr;
  float bestDist = INFINITY;
  auto consider = [&](Transform* who, NPCBrain* ai, float height) {
    vec3 point = who->position() + vec3{0, height, 0};
    float d = glm::length(point - cone.eye);
    if (d >= bestDist || !NPCSenses::inCone(cone, point)) return;
    if (!NPCSenses::lineOfSight(cone.eye, point, who, &transform(), searchMask)) return;
    best = who, bestAI = ai, bestDist = d;
  };
  GameObject* p = player();
  if (p && p->activeInHierarchy() && hostileToPlayer()) consider(&p->transform(), nullptr, targetEyeHeight);
  if (registry)
    for (NPCBrain* other : registry->brains())
      if (other->isActiveAndEnabled() && hostileTo(*other)) consider(&other->transform(), other, other->eyeHeight);
  if (!best) return;
  // Compared before target is overwritten, so the alert is tried only for a new target.
  bool fresh = best != target.get();
  target = best;
  targetAI = bestAI;
  if (bestAI) targetEyeHeight = bestAI->eyeHeight;
  targetVisible = true;
  lastSeenTargetPos = best->position();
  if (fresh) say();
}

void NPCBrain::say() {
  // One alert is enough. Lacking a voice or a sound does not use it up, so a later call can still
  // play it.
  if (alerted_ || !voice || !alertSound) return;
  alerted_ = true;
  voice->clip = alertSound;
  voice->play();
}

// Defined here, where NPCActivity is complete, because the brain owns activities through
// unique_ptr and must be able to delete them.
NPCBrain::NPCBrain() = default;
NPCBrain::~NPCBrain() = default;

// Entering always builds a fresh activity, so entering the current state again restarts its
// timers. state changes and the new activity's enter() runs immediately, even during an update;
// only the swap waits, because destroying the running activity would pull it from under its own
// update(). If an update asks twice, the last request wins.
void NPCBrain::enter(NPCState s) {
  state = s;
  auto next = NPCActivity::make(s);
  next->enter(*this);
  // The running activity may be the one asking: it is replaced once its update returns.
  if (updating_) pending_ = std::move(next);
  else activity_ = std::move(next);
}

// Uses up the latest hit: two hits at 5.0 and 5.3 before one call yield a single true, then false
// until a later hit.
bool NPCBrain::takeNewHit() {
  if (!(lastAttackedTime > lastHitSeen_)) return false;
  lastHitSeen_ = lastAttackedTime;
  return true;
}

bool NPCBrain::readyToAttack() const { return Time::time() >= nextAttack_; }

void NPCBrain::pullTrigger() {
  // attackRate is the gap in seconds, not shots per second: 0.5 at time 10 allows the next attack
  // at 10.5.
  nextAttack_ = Time::time() + attackRate;
  ++attackCalls_;
  if (animator && (animatorParams_ & kFire)) animator->setTrigger("Fire");
  if (AttackHandler* h = attackHandler()) h->Fire();
}

// Having no agent or no path counts as arrived, which is how a wanderer that has not moved yet
// begins its first pause.
bool NPCBrain::arrived() const {
  if (!agent) return true;
  if (!agent->hasPath()) return true;
  return flatDistance(transform().position(), agent->destination()) <= kArriveDistance + agent->stoppingDistance;
}

void NPCBrain::moveTo(const vec3& point, float speed) {
  if (!agent) return;
  agent->speed = speed;
  if (agent->isStopped()) agent->setStopped(false);
  // Activities call this every frame, so a new path is requested only when the goal has shifted
  // enough: 0.5 from the current destination keeps the path, 0.8 replaces it. The speed is applied
  // either way.
  if (!agent->hasPath() || flatDistance(agent->destination(), point) > kRepathDistance) agent->setDestination(point);
}

void NPCBrain::standStill() {
  if (agent && agent->hasPath()) agent->resetPath();
}

void NPCBrain::faceTowards(const vec3& point) {
  vec3 to = point - transform().position();
  // Level, so the body does not tilt towards a higher or lower point; a point directly above gives
  // no direction and is ignored.
  to.y = 0;
  if (glm::length(to) < 1e-3f) return;
  quat want = math::lookRotation(glm::normalize(to));
  // The turn is limited per frame: a turnSpeed of 180 over 0.02 seconds allows 3.6.
  transform().setRotation(math::rotateTowards(transform().rotation(), want, turnSpeed * Time::deltaTime()));
}

// Tries twelve directions on three widening rings, at 4, 7 and 10 for a coverRadius of 10. The
// first ring with a usable point ends the search, and the shortest walk on that ring wins. out is
// written only when a point is accepted.
bool NPCBrain::findCover(vec3& out) const {
  if (!target) return false;
  vec3 threat = aimPoint(*target);
  vec3 here = transform().position();
  float bestLength = INFINITY;
  NavMeshHit hit;
  NavMeshPath path;
  for (float share : {0.4f, 0.7f, 1.0f}) {
    for (int i = 0; i < 12; ++i) {
      vec3 dir = math::angleAxis(30.0f * static_cast<float>(i), math::kUp) * math::kForward;
      if (!NavMesh::samplePosition(here + dir * (coverRadius * share), hit, 2.0f)) continue;
      // Hidden even crouching: the cast from the threat to where its head would be is blocked.
      vec3 head = hit.position + vec3{0, eyeHeight * 0.6f, 0};
      if (NPCSenses::lineOfSight(threat, head, nullptr, target.get(), searchMask, &transform())) continue;
      // A partial path would stop short of the cover, in the open perhaps, so only complete ones
      // count.
      if (!NavMesh::calculatePath(here, hit.position, path) || path.status != NavMeshPathStatus::Complete) continue;
      float length = path.length();
      if (length < bestLength) bestLength = length, out = hit.position;
    }
    if (bestLength < INFINITY) return true;
  }
  return false;
}

void NPCBrain::writeAnimator() {
  Animator* a = animator.get();
  if (!a) return;
  // Parameter names are looked up once; afterwards the bits answer without a search by name.
  if (!animatorChecked_) {
    animatorChecked_ = true;
    const std::pair<const char*, AnimatorParam> names[] = {{"speed", kSpeed}, {"Aim", kAim},       {"Fire", kFire},
                                                           {"crouch", kCrouch}, {"Flee", kFlee},   {"Cower", kCower},
                                                           {"grounded", kGrounded}};
    for (auto& [name, bit] : names)
      if (a->hasParameter(name)) animatorParams_ |= bit;
  }
  if (animatorParams_ & kSpeed) {
    vec3 v = agent ? agent->velocity() : vec3{0};
    a->setFloat("speed", std::hypot(v.x, v.z));
  }
  if (animatorParams_ & kAim) a->setBool("Aim", state == NPCState::Attack);
  // The activity's waiting flag splits one state into two poses: running then cowering for Flee,
  // and running then crouching for TakeCover.
  bool waiting = activity_ && activity_->waiting();
  if (animatorParams_ & kCrouch) a->setBool("crouch", state == NPCState::TakeCover && waiting);
  if (animatorParams_ & kFlee) a->setBool("Flee", state == NPCState::Flee && !waiting);
  if (animatorParams_ & kCower) a->setBool("Cower", state == NPCState::Flee && waiting);
  if (animatorParams_ & kGrounded) a->setBool("grounded", true);
}

void NPCBrain::update() {
  GameObject* p = player();
  if (p) {
    vec3 to = p->transform().position() - transform().position();
    to.y = 0;
    vec3 fwd = transform().forward();
    // Only the sign of the dot product matters, so the offset need not be normalised. Facing +Z, a
    // player 1 to the side and 2 back is about 2.2 away with a dot of -2: behind.
    playerIsBehind = glm::length(to) <= kBehindDistance && glm::dot(to, fwd) < 0;
  } else {
    playerIsBehind = false;
  }
  if (Time::time() >= nextLook_) {
    nextLook_ = Time::time() + sightInterval;
    look();
  }
  // A state set from outside (a scene file, game code) gets its activity here.
  if (!activity_ || activity_->kind() != state) enter(state);
  // From here until the flag is cleared, enter() parks the next activity in pending_, and the swap
  // follows once update() has returned.
  updating_ = true;
  activity_->update(*this);
  updating_ = false;
  if (pending_) activity_ = std::move(pending_);
  writeAnimator();
}

void NPCBrain::describe(Describe<NPCBrain>& d) {
  // These names are the keys scene data uses, so renaming one breaks scenes that set it. Setting
  // state this way is enough to start its activity, since update() compares the two.
  d.field("faction", &NPCBrain::faction)
      .field("eyeHeight", &NPCBrain::eyeHeight)
      .field("sightRange", &NPCBrain::sightRange)
      .field("sightAngle", &NPCBrain::sightAngle)
      .field("sightInterval", &NPCBrain::sightInterval)
      .field("searchMask", &NPCBrain::searchMask)
      .field("hearingRadius", &NPCBrain::hearingRadius)
      .field("attackRange", &NPCBrain::attackRange)
      .field("attackRate", &NPCBrain::attackRate)
      .field("attackAngle", &NPCBrain::attackAngle)
      .field("turnSpeed", &NPCBrain::turnSpeed)
      .field("searchTime", &NPCBrain::searchTime)
      .field("useCover", &NPCBrain::useCover)
      .field("coverRadius", &NPCBrain::coverRadius)
      .field("coverTime", &NPCBrain::coverTime)
      .field("patrolPoints", &NPCBrain::patrolPoints)
      .field("wanderRadius", &NPCBrain::wanderRadius)
      .field("walkSpeed", &NPCBrain::walkSpeed)
      .field("runSpeed", &NPCBrain::runSpeed)
      .field("fleeDistance", &NPCBrain::fleeDistance)
      .field("cowerTime", &NPCBrain::cowerTime)
      .field("target", &NPCBrain::target)
      .field("targetEyeHeight", &NPCBrain::targetEyeHeight)
      .field("lastSeenTargetPos", &NPCBrain::lastSeenTargetPos)
      .field("targetVisible", &NPCBrain::targetVisible)
      .field("alreadyDamaged", &NPCBrain::alreadyDamaged)
      .field("huntingPlayer", &NPCBrain::huntingPlayer)
      .field("playerAttacked", &NPCBrain::playerAttacked)
      .field("ignoreFriendlyFire", &NPCBrain::ignoreFriendlyFire)
      .field("playerIsBehind", &NPCBrain::playerIsBehind)
      .field("lastAttackedTime", &NPCBrain::lastAttackedTime)
      .field("spawned", &NPCBrain::spawned)
      .field("playerObj", &NPCBrain::playerObj)
      .field("playerLean", &NPCBrain::playerLean)
      .field("agent", &NPCBrain::agent)
      .field("animator", &NPCBrain::animator)
      .field("voice", &NPCBrain::voice)
      .field("alertSound", &NPCBrain::alertSound)
      .field("registry", &NPCBrain::registry)
      .field("spawner", &NPCBrain::spawner)
      .field("state", &NPCBrain::state)
      .method("huntPlayer", &NPCBrain::huntPlayer)
      .method("clearTarget", &NPCBrain::clearTarget);
}

}  // namespace platform
