#pragma once
// The mind of a non-player character on foot. It looks (a sight cone with a line-of-sight cast
// every `sightInterval` seconds), listens (shots reported to its registry within
// `hearingRadius`), picks a target (the player or a character of a hostile faction) and drives
// its NavMeshAgent through five states, each a small activity class (npc_activity.h) that moves
// the body through the brain's body controls:
//
//   Patrol    walks its waypoints in a loop, or wanders around where it started
//   Hunt      runs to where it last saw or heard its target
//   Attack    stands, turns to the target and calls the object's AttackHandler every
//             `attackRate` seconds while the target is in sight, in range and in front of it
//   TakeCover runs to a nearby navmesh point the target cannot see, waits, then fights on
//   Flee      civilians (faction 0) run away from gunfire, then cower a while
//
// Factions: 0 civilians (never fight), the registry's `playerFaction` (1 by default) the
// player's side, any other number its own side. Two characters of different non-zero factions
// are hostile; the player is hostile to every faction other than its own and 0.
//
// It writes the humanoid graph's parameters when there is an Animator: `speed` (m/s), `Aim`
// (attacking), `Fire` (each attack call), `crouch` (in cover), `Flee`, `Cower`, `grounded`.
//
// Scene data (the most used fields; docs/npc.md lists them all):
//   - type: NPCBrain
//     faction: 2
//     eyeHeight: 1.6
//     sightRange: 30
//     sightAngle: 120
//     searchMask: 8193           # the layers that block sight and that shots hit
//     attackRange: 15
//     attackRate: 0.5
//     patrolPoints: ["@wp1", "@wp2"]
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class AttackHandler;
class Animator;
class AudioSource;
struct Collider;
class NavMeshAgent;
class NPCRegistry;
class NPCSpawner;
class NPCActivity;

enum class NPCState { Patrol, Hunt, Attack, TakeCover, Flee };
inline std::span<const EnumName> enumNames(NPCState) {
  static const EnumName names[] = {{"Patrol", 0}, {"Hunt", 1}, {"Attack", 2}, {"TakeCover", 3}, {"Flee", 4}};
  return names;
}

class NPCBrain final : public Behaviour {
 public:
  // Who it is.
  int faction = 2;
  float eyeHeight = 1.6f;
  // Sight and hearing.
  float sightRange = 30;
  float sightAngle = 120;  // the whole cone, degrees
  float sightInterval = 0.2f;
  int searchMask = -1;
  float hearingRadius = 30;
  // Fighting.
  float attackRange = 15;
  float attackRate = 0.5f;  // seconds between attack calls
  float attackAngle = 15;   // how far off its facing the target may be when it fires, degrees
  float turnSpeed = 360;    // degrees a second while aiming
  float searchTime = 4;     // seconds it looks around where it lost the target
  // Cover.
  bool useCover = false;
  float coverRadius = 10;
  float coverTime = 3;
  // Moving.
  std::vector<Ref<Transform>> patrolPoints;
  float wanderRadius = 8;
  float walkSpeed = 1.4f;
  float runSpeed = 4.2f;
  float fleeDistance = 20;
  float cowerTime = 6;

  // The target: the player's node or another character's; with a character, its brain too.
  Ref<Transform> target;
  Ref<NPCBrain> targetAI;
  float targetEyeHeight = 1.6f;  // the aim point's height above the target's feet
  vec3 lastSeenTargetPos{0};
  bool targetVisible = false;

  // Flags and times the game reads and writes.
  bool alreadyDamaged = false;
  bool huntingPlayer = false;
  bool playerAttacked = false;
  bool ignoreFriendlyFire = false;
  bool playerIsBehind = false;
  float lastAttackedTime = -1;
  bool spawned = false;

  // The player (default: the registry's player, or the object tagged "Player") and its lean
  // collider's node (default: a child of the player on layer 20).
  Ref<GameObject> playerObj;
  Ref<Transform> playerLean;

  // Parts of the character (default: the ones on its object).
  Ref<NavMeshAgent> agent;
  Ref<Animator> animator;
  Ref<AudioSource> voice;
  Asset<AudioClip> alertSound;  // said through `voice` when it first spots a target
  Ref<NPCRegistry> registry;
  Ref<NPCSpawner> spawner;
  std::vector<Ref<Collider>> colliders;  // every collider of the character, taken when it wakes

  NPCState state = NPCState::Patrol;

  // The hunt-the-player order: faction 2, the player as target aimed at a quarter of its
  // capsule's height, attack range 30, running to the player until it can shoot.
  void huntPlayer();
  // Someone hurt it: it turns on the attacker unless the attacker is of its own faction, or is
  // the player while it ignores friendly fire. The last-attacked time is stamped either way.
  void onAttacked(Transform* attacker, bool byPlayer);
  // A shot it may hear: civilians flee from it; fighters hunt a hostile shooter.
  void hearShot(const vec3& position, Transform* shooter, int shooterFaction);
  // Turns on `who` (the player's node or a character's).
  void setTarget(Transform* who);
  void clearTarget();

  bool isCivilian() const { return faction == 0; }
  bool isPlayer(const Transform* t) const;
  // The object's attack component, if it has one.
  AttackHandler* attackHandler() const;
  // The player's capsule height (its CharacterMover's), 2 without one.
  float playerCapsuleHeight() const;
  // Whether it can see `point` (cone, range and a clear line) from its eyes now.
  bool canSee(const vec3& point, const Transform* who) const;
  vec3 eyePosition() const;
  int attackCalls() const { return attackCalls_; }
  // The patrol point it heads for next (kept between patrols).
  int nextPatrolPoint = 0;

  // Body controls for the activities.
  // Switches to state `s` (a fresh activity); inside an activity's update the switch lands when
  // that update returns.
  void enter(NPCState s);
  void moveTo(const vec3& point, float speed);
  void standStill();
  void faceTowards(const vec3& point);
  // At the end of its agent's path (or without one).
  bool arrived() const;
  // Where it stood when it started.
  vec3 homePosition() const { return home_; }
  // Where the gunfire it last heard came from (what a civilian runs from).
  vec3 dangerPosition() const { return fleeFrom_; }
  vec3 aimPoint(const Transform& who) const;
  // The nearest navmesh point within `coverRadius` (by path) the target cannot see.
  bool findCover(vec3& out) const;
  // True once for each attack on it since the last time it asked.
  bool takeNewHit();
  // Its attack rate allows a call now.
  bool readyToAttack() const;
  // Calls the attack interface (and the animator's Fire trigger).
  void pullTrigger();
  void say();
  const NPCActivity* activity() const { return activity_.get(); }

  NPCBrain();
  ~NPCBrain() override;

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

  static void describe(Describe<NPCBrain>& d);

 private:
  void look();
  void pickTarget();
  bool hostileTo(const NPCBrain& other) const;
  bool hostileToPlayer() const;
  void writeAnimator();
  GameObject* player() const;

  std::unique_ptr<NPCActivity> activity_;
  std::unique_ptr<NPCActivity> pending_;
  bool updating_ = false;
  double nextLook_ = 0;
  double nextAttack_ = 0;
  vec3 home_{0};
  vec3 fleeFrom_{0};
  uint8_t animatorParams_ = 0;  // which humanoid parameters the animator has, once known
  bool animatorChecked_ = false;
  int attackCalls_ = 0;
  bool alerted_ = false;
  float lastHitSeen_ = -1;
};

}  // namespace platform
