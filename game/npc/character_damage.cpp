/*
 * Takes damage, turns a hurt character on its attacker, and carries it into one of two deaths. The
 * damage message is resolved into a direction, an attacker and a struck part for ApplyDamage,
 * which lowers the health and at zero chooses between loosening the character's own bodies and
 * swapping it for a dead replacement. For the first, RagDollDie only raises ragdollActive, and
 * update later frees the parts. The last attack is kept in fields because the push on the body
 * comes after ApplyDamage has stored it, in the ragdoll's case after a wait.
 */
#include "game/npc/character_damage.h"

#include <glm/geometric.hpp>

#include "game/npc/last_kill_finale.h"
#include "game/npc/level_link.h"
#include "game/npc/npc_attack.h"
#include "platform/anim/animator.h"
#include "platform/anim/ragdoll.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/packages/npc/dropped_weapon.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/npc_spawner.h"
#include "platform/packages/npc/remove_body.h"
#include "platform/packages/shooter/damage_message.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

using namespace platform;

namespace game {
namespace {

// The level's player comes first and the brain's player object is the fallback; with neither the
// result is null, which callers must test.
ShooterPlayer* shooter(const NPCBrain* ai) {
  if (LevelLink* level = LevelLink::current())
    if (ShooterPlayer* p = level->fPSPlayer()) return p;
  if (ai && ai->playerObj) return ai->playerObj->getComponent<ShooterPlayer>();
  return nullptr;
}

CharacterMover* playerCapsule(const NPCBrain* ai) {
  if (ShooterPlayer* p = shooter(ai)) return p->getComponent<CharacterMover>();
  if (ai && ai->playerObj) return ai->playerObj->getComponent<CharacterMover>();
  return nullptr;
}

void removeMarker(GameObject& o) {
  for (MiniMapMarker* m : o.getComponentsInChildren<MiniMapMarker>(true)) m->removeImmediately();
}

// Unit direction from one point to the other: (0,0,0) to (0,0,4) gives (0,0,1). Coinciding points
// give up instead of a division by zero.
vec3 awayFrom(const vec3& from, const vec3& to) {
  vec3 d = to - from;
  float len = glm::length(d);
  return len > 0 ? d / len : math::kUp;
}

}  // namespace

void CharacterDamage::onEnable() {
  myTransform = &transform();
  RemoveBodyComponent = getComponent<RemoveBody>();
  if (removeBody && RemoveBodyComponent) RemoveBodyComponent->setEnabled(false);
  if (!AIComponent) AIComponent = getComponent<NPCBrain>();
  if (!gunObj) gunObj = transform().find("Gun");
  // The health held at this moment becomes the full mark for the retaliation test, so a different
  // starting value has to be set before the component is enabled.
  initialHitPoints = hitPoints;
  collectBodies();
}

void CharacterDamage::collectBodies() {
  // Parts on hidden objects are left out; the tree's own activity may not be settled yet while
  // the object is being shown, so each part's chain up to here is checked.
  bodies.clear();
  for (Rigidbody* b : gameObject().getComponentsInChildren<Rigidbody>(true)) {
    bool shown = true;
    for (Transform* t = &b->transform(); t && t != &transform(); t = t->parent()) shown = shown && t->gameObject().activeSelf();
    // The number of parts kept here later decides the kind of death: two or more allow a ragdoll,
    // fewer lead to Die.
    if (shown) bodies.emplace_back(b);
  }
}

void CharacterDamage::update() {
  // A Ragdoll builds its parts when it starts, which may come after this component is shown.
  if (bodies.size() < 2)
    if (auto* ragdoll = getComponent<Ragdoll>(); ragdoll && ragdoll->bodies().size() >= 2 && !ragdollActive)
      collectBodies();
  if (bodies.size() < 2) return;
  Animator* animator = AIComponent ? AIComponent->animator.get() : getComponent<Animator>();
  // The two flags work as request and state: both false means the parts still have to be held for
  // animation, both true means they have to be let go. Each branch flips ragdollState, so it runs
  // once per change.
  if (!ragdollActive && !ragdollState) {
    // Kinematic parts follow the animated bones; left dynamic, they would be moved by physics
    // while the animator poses them.
    for (auto& b : bodies)
      if (b) b->setKinematic(true);
    if (animator) animator->setEnabled(true);
    if (gunObj) {
      gunObj->gameObject().setActive(true);
      if (gunInst) destroy(gunInst.get());
    }
    ragdollState = true;
  } else if (ragdollActive && ragdollState) {
    turnLoose();
    ragdollState = false;
  }
}

void CharacterDamage::turnLoose() {
  Animator* animator = AIComponent ? AIComponent->animator.get() : getComponent<Animator>();
  if (animator) animator->setEnabled(false);
  CharacterMover* capsule = playerCapsule(AIComponent.get());
  // Collected before the ragdoll is activated, since that takes the parts out of this object's
  // tree and a later search from here could miss their colliders.
  std::vector<Collider*> colliders = gameObject().getComponentsInChildren<Collider>();
  // The fallen body must not block or shove the player, so its colliders ignore the player's
  // capsule.
  if (capsule && capsule->gameObject().activeInHierarchy())
    for (Collider* c : colliders) Physics::ignoreCollision(*c, *capsule);
  if (auto* ragdoll = getComponent<Ragdoll>(); ragdoll && !ragdoll->isActive()) {
    ragdoll->activate();  // lifts the parts out of the bone tree and joins them
  } else {
    for (auto& b : bodies)
      if (b) b->setKinematic(false);
  }
  if (!gunObj) return;
  gunObj->gameObject().setActive(false);
  if (!gunItem) return;
  GameObject* gun = instantiate(*gunItem, gunObj->position(), gunObj->rotation());
  gunInst = gun;
  // The dropped gun appears where the held one was, overlapping the body; without this the two
  // would push each other apart.
  if (auto* gunCollider = gun->getComponentInChildren<Collider>())
    for (Collider* c : colliders) Physics::ignoreCollision(*c, *gunCollider);
  // Multiplying on the right applies the correction in the gun's own axes, whatever way the
  // character was facing.
  gun->transform().setRotation(gun->transform().rotation() * math::euler(gunItemRotation));
  gun->transform().setPosition(gun->transform().position() + transform().forward() * 0.45f);
  // Started on the pickup, so the countdown belongs to the gun and not to this character. A stay
  // time of zero or less starts no countdown.
  if (gunStayTime > 0)
    if (auto* pickup = gun->getComponent<DroppedWeapon>()) pickup->startRoutine(pickup->vanishAfter(gunStayTime));
}

void CharacterDamage::ApplyDamage(float damage, vec3 attackDir, vec3 attackerPos, Transform* attacker, bool isPlayer,
                                  bool isExplosion, Rigidbody* hitBody, float bodyForce) {
  // A character already at zero takes no more damage, so its death is announced and counted once.
  if (hitPoints <= 0) return;
  NPCBrain* ai = AIComponent.get();

  // Retaliation, once badly hurt.
  if (ai && !ai->alreadyDamaged && !ai->huntingPlayer && initialHitPoints > 0 &&
      hitPoints / initialHitPoints < 0.65f && attacker && !isExplosion) {
    if (isPlayer) {
      if (!ai->ignoreFriendlyFire) {
        ShooterPlayer* p = shooter(ai);
        GameObject* playerObject = p ? &p->gameObject() : ai->playerObj.get();
        if (playerObject) ai->target = &playerObject->transform();
        ai->targetEyeHeight = 0.25f * ai->playerCapsuleHeight();
        ai->playerAttacked = true;
        ai->targetAI = nullptr;
        ai->alreadyDamaged = true;
      }
    } else if (auto* other = attacker->gameObject().getComponent<NPCBrain>(); other && other->faction != ai->faction) {
      ai->target = attacker;
      ai->targetAI = other;
      ai->targetEyeHeight = other->eyeHeight;
      ai->alreadyDamaged = true;
    }
  }

  // Health; a back-stab with a melee weapon in use counts 32 times.
  if (hitPoints - damage > 0) {
    WeaponSet* set = LevelLink::current() ? LevelLink::current()->playerWeapons() : nullptr;
    if (!set)
      if (ShooterPlayer* p = shooter(ai)) set = p->weapons();
    bool melee = set && (set->meleeSwingDelay() > 0 || set->meleeActive());
    if (ai && ai->playerIsBehind && melee) {
      hitPoints -= 32 * damage;
      if (sloMoBackstab)
        if (ShooterPlayer* p = shooter(ai)) p->bulletTime(sloMoBackstabTime);
    } else {
      hitPoints -= damage;
    }
  } else {
    hitPoints = 0;
  }
  // Kept for the push on the body, which ApplyForce and Die work out from these fields.
  attackerPos2 = attackerPos;
  attackDir2 = attackDir;
  explosionCheck = isExplosion;
  if (ai) ai->lastAttackedTime = Time::time();
  if (hitPoints > 0) return;

  // Death.
  onDie.invoke(*this, "onDie", {});
  if (ai && ai->voice) ai->voice->stop();
  LevelLink* level = LevelLink::current();
  if (level) {
    level->EnemyKilled();
    if (level->killed() == level->levelKills()) {
      // Has to be set before the death calls below, which copy it into the body's removal
      // component. The equality picks out the kill that reaches the level's total, counted just
      // above.
      bodyStayTime = 4;
      if (!level->isFreeModeChapter()) LastKillFinale::begin();
    }
  }
  if (isPlayer && Random::value() <= sloMoDeathChance)
    if (ShooterPlayer* p = shooter(ai)) p->bulletTime(sloMoDeathTime);
  // One body or none cannot form a ragdoll, so such a character goes by way of Die.
  if (bodies.size() <= 1)
    Die();
  else if (!ragdollActive)
    RagDollDie(hitBody, bodyForce);
}

void CharacterDamage::Damage(float amount) {
  const DamageContext* hit = DamageMessage::current();
  if (!hit) {
    // A blast: it tells no more than the amount, and whether the player threw it.
    vec3 at = transform().position();
    // With the character's own position as the source and no direction, the later push comes out
    // upward: from 2.5 below the position to the position itself. The null attacker and the
    // explosion flag also keep a blast from starting retaliation.
    ApplyDamage(amount, vec3{0}, at, nullptr, playerFiredBlast_, true, nullptr, 0);
    return;
  }
  Transform* attacker = hit->attacker ? &hit->attacker->transform() : nullptr;
  vec3 from = attacker ? attacker->position() : hit->point;
  // Without an attacker both points are the hit point, and the direction falls back to up.
  vec3 dir = awayFrom(from, hit->point);
  Rigidbody* part = nullptr;
  if (auto* ragdoll = getComponent<Ragdoll>()) part = ragdoll->nearestBody(hit->point);
  bool byPlayer = hit->attacker && hit->attacker->getComponent<ShooterPlayer>();
  ApplyDamage(amount, dir, from, attacker, byPlayer, false, part, 0);
}

void CharacterDamage::playDieSound() {
  if (dieSound) AudioSource::playClipAtPoint(dieSound, transform().position(), 1);
}

// Both deaths call this before the character is switched off or destroyed, so the registry and its
// spawner stop counting it among their characters.
void CharacterDamage::unregister() {
  NPCBrain* ai = AIComponent.get();
  if (!ai) return;
  if (ai->registry) ai->registry->remove(&gameObject());
  if (ai->spawned && ai->spawner) ai->spawner->unregister(&gameObject());
}

void CharacterDamage::RagDollDie(Rigidbody* hitBody, float bodyForce) {
  playDieSound();
  unregister();
  NPCBrain* ai = AIComponent.get();
  Animator* animator = ai ? ai->animator.get() : getComponent<Animator>();
  if (animator) animator->setEnabled(false);
  // Only a request: update frees the parts on a later pass, so this component has to stay enabled
  // after the brain and the attack are switched off.
  ragdollActive = true;
  if (auto* attack = getComponent<NPCAttack>()) {
    if (attack->muzzleFlash) attack->muzzleFlash->setEnabled(false);
    attack->setEnabled(false);
  }
  if (ai) {
    // Routines are stopped as well as the component disabled, so that no behaviour already under
    // way goes on steering the dead character.
    ai->stopAllRoutines();
    if (ai->agent) ai->agent->setEnabled(false);
    ai->setEnabled(false);
  }
  startRoutine(ApplyForce(hitBody, bodyForce));
  if (RemoveBodyComponent) {
    if (removeBody) {
      RemoveBodyComponent->setEnabled(true);
      RemoveBodyComponent->bodyStayTime = bodyStayTime;
    } else {
      RemoveBodyComponent->setEnabled(false);
    }
  }
  // Guards the objective count, so one character lowers it by one at most.
  if (!once) {
    once = true;
    removeMarker(gameObject());
    if (LevelLink* level = LevelLink::current()) level->Objectives() -= 1;
  }
}

Routine CharacterDamage::ApplyForce(Ref<Rigidbody> body, float /*force*/) {
  // The short wait gives update time to release the parts; an impulse on a body that is still
  // kinematic has no effect.
  co_await seconds(0.02);
  if (explosionCheck) {
    // Lowering the source by 2.5 tilts the push upward: a blast 2.5 to the side at the same height
    // throws the body at 45 degrees. Bodies in the list share this direction but draw their own
    // strength, while a shot pushes just the struck part.
    vec3 dir = awayFrom(attackerPos2 - 2.5f * math::kUp, transform().position());
    for (auto& b : bodies)
      if (b) b->addForce(dir * Random::range(2.5f, 4.5f), ForceMode::Impulse);
  } else if (body) {
    body->addForce(attackDir2 * attackForce, ForceMode::Impulse);
  }
}

// Swaps the character for its dead replacement. The order matters: the new body is placed and
// posed first, then pushed, and the old object is destroyed last because its pose is read until
// then.
void CharacterDamage::Die() {
  playDieSound();
  unregister();
  NPCBrain* ai = AIComponent.get();
  if (ai) {
    if (ai->agent) {
      ai->agent->setStopped(true);
      ai->agent->resetPath();
    }
    ai->stopAllRoutines();
  }
  if (!deadReplacement) {
    // Nothing to leave behind: the character stays where it fell, its mind switched off.
    if (ai) ai->setEnabled(false);
    return;
  }
  GameObject* body = instantiate(*deadReplacement, transform().position(), transform().rotation());
  dead = &body->transform();
  // From here the removal component is the replacement's, so the timer set below runs on the body
  // that stays behind.
  RemoveBodyComponent = body->getComponent<RemoveBody>();
  CopyTransformsRecurse(transform(), body->transform());
  if (CharacterMover* capsule = playerCapsule(ai))
    for (Collider* c : body->getComponentsInChildren<Collider>()) Physics::ignoreCollision(*c, *capsule);

  RaycastHit hit;
  // The struck part belonged to the old character, so the attack is traced again to find a body to
  // push. A blast's zero direction fails the x test and takes the branch below.
  if (Physics::sphereCast(attackerPos2, 0.2f, attackDir2, hit, 750, raymask) && hit.rigidbody && attackDir2.x != 0) {
    hit.rigidbody->addForce(attackDir2 * 10.0f, ForceMode::Impulse);
  } else {
    for (Rigidbody* b : body->getComponentsInChildren<Rigidbody>()) {
      if (explosionCheck) {
        vec3 dir = awayFrom(attackerPos2 - 2.5f * math::kUp, transform().position());
        b->addForce(dir * Random::range(4.5f, 7.5f), ForceMode::Impulse);
      } else if (b->gameObject().name() == "Chest") {
        b->addForce(awayFrom(attackerPos2, transform().position()) * 10.0f, ForceMode::Impulse);
      }
    }
  }
  if (RemoveBodyComponent) {
    if (removeBody) {
      RemoveBodyComponent->setEnabled(true);
      RemoveBodyComponent->bodyStayTime = bodyStayTime;
    } else {
      RemoveBodyComponent->setEnabled(false);
    }
  }
  GameObject* gone = &gameObject();
  // With notParent set the parent object is destroyed and takes the character with it; a character
  // without a parent is destroyed itself.
  if (notParent && gone->parentObject()) gone = gone->parentObject();
  destroy(gone);
}

// Poses one tree after another by matching child names. A parent is placed before its children
// because these are world poses, and moving it afterwards would carry the children off. A child
// with no namesake keeps its local pose, and where source siblings share a name the first one is
// used.
void CharacterDamage::CopyTransformsRecurse(Transform& src, Transform& dst) {
  dst.setPosition(src.position());
  dst.setRotation(src.rotation());
  for (int i = 0; i < dst.childCount(); ++i) {
    Transform* d = dst.child(i);
    for (int j = 0; j < src.childCount(); ++j)
      if (Transform* s = src.child(j); s->gameObject().name() == d->gameObject().name()) {
        CopyTransformsRecurse(*s, *d);
        break;
      }
  }
}

void CharacterDamage::describe(Describe<CharacterDamage>& d) {
  d.field("onDie", &CharacterDamage::onDie)
      .field("AIComponent", &CharacterDamage::AIComponent)
      .field("RemoveBodyComponent", &CharacterDamage::RemoveBodyComponent)
      .field("hitPoints", &CharacterDamage::hitPoints)
      .field("initialHitPoints", &CharacterDamage::initialHitPoints)
      .field("attackForce", &CharacterDamage::attackForce)
      .field("gunItem", &CharacterDamage::gunItem)
      .field("gunObj", &CharacterDamage::gunObj)
      .field("gunInst", &CharacterDamage::gunInst)
      .field("gunItemRotation", &CharacterDamage::gunItemRotation)
      .field("ragdollActive", &CharacterDamage::ragdollActive)
      .field("ragdollState", &CharacterDamage::ragdollState)
      .field("deadReplacement", &CharacterDamage::deadReplacement)
      .field("dead", &CharacterDamage::dead)
      .field("dieSound", &CharacterDamage::dieSound)
      .field("notParent", &CharacterDamage::notParent)
      .field("removeBody", &CharacterDamage::removeBody)
      .field("bodyStayTime", &CharacterDamage::bodyStayTime)
      .field("gunStayTime", &CharacterDamage::gunStayTime)
      .field("sloMoDeathChance", &CharacterDamage::sloMoDeathChance)
      .field("sloMoBackstab", &CharacterDamage::sloMoBackstab)
      .field("sloMoDeathTime", &CharacterDamage::sloMoDeathTime)
      .field("sloMoBackstabTime", &CharacterDamage::sloMoBackstabTime)
      .field("attackerPos2", &CharacterDamage::attackerPos2)
      .field("attackDir2", &CharacterDamage::attackDir2)
      .field("myTransform", &CharacterDamage::myTransform)
      .field("explosionCheck", &CharacterDamage::explosionCheck)
      .field("raymask", &CharacterDamage::raymask)
      .field("once", &CharacterDamage::once)
      .method("Damage", &CharacterDamage::Damage)
      .method("HasPlayerFiredGrenade", &CharacterDamage::HasPlayerFiredGrenade)
      .method("Die", &CharacterDamage::Die);
}

}  // namespace game
