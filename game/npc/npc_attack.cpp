/*
 * Runs an armed enemy's gun as a small state machine over shared flags. The brain's call to Fire
 * starts a burst, and update then keeps calling Fire until the shot count is reached or the target
 * stops being valid, while shooting and shootStartTime hold both callers to one fire rate.
 * FireOneShot aims from the brain's last seen position, casts the ray and hands the first hit that
 * is not the gunman's own to dealHit. lateUpdate drives the muzzle flash from mFlashState and
 * shootStartTime.
 */
#include "game/npc/npc_attack.h"

#include <glm/geometric.hpp>

#include "game/npc/character_damage.h"
#include "game/npc/level_link.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/weapon_effects.h"
#include "platform/packages/shooter/lean_collider.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

using namespace platform;

namespace game {
namespace {

AudioSource* screamSource(const Ref<GameObject>& o) { return o ? o->getComponent<AudioSource>() : nullptr; }

}  // namespace

void NPCAttack::onEnable() {
  // The bystanders' screams are shared by every gunman; without them the shots go on unheard.
  MaleScreamsound = GameObject::findWithTag("MaleScream");
  FemaleScreamsound = GameObject::findWithTag("FemaleScream");
  myTransform = &transform();
  if (!muzzleFlash)
    if (Transform* flash = transform().find("MuzzleFlash")) muzzleFlash = flash->gameObject().getComponent<MeshRenderer>();
  if (muzzleFlash) muzzleFlashTransform = &muzzleFlash->transform();
  AIComponent = getComponent<NPCBrain>();
  // The gun's look comes from the weapon-effects on the player's weapon object, as the player's
  // own shots do; a gunman may carry its own instead.
  WeaponEffectsComponent = nullptr;
  if (AIComponent && AIComponent->playerObj)
    if (auto* player = AIComponent->playerObj->getComponent<ShooterPlayer>())
      if (WeaponSet* set = player->weapons()) WeaponEffectsComponent = set->gameObject().getComponentInChildren<WeaponEffects>();
  if (!WeaponEffectsComponent) WeaponEffectsComponent = gameObject().getComponentInChildren<WeaponEffects>();
  // The level's player comes first and the brain's own player object is the fallback. With
  // neither, playerObj and FPSWalker stay null, and the aim assumes a standing target and the
  // world's up.
  ShooterPlayer* fps = LevelLink::current() ? LevelLink::current()->fPSPlayer() : nullptr;
  if (!fps && AIComponent && AIComponent->playerObj) fps = AIComponent->playerObj->getComponent<ShooterPlayer>();
  playerObj = fps ? &fps->gameObject() : nullptr;
  FPSWalker = fps ? fps->walker() : nullptr;
  aSource = getComponent<AudioSource>();
  // With a fireRate of 0.097 this is -0.194, so the wait has already run out at time 0.
  shootStartTime = -2 * fireRate;  // the first shot is never held back
}

// The player's body or lean collider is valid as long as it is the brain's target. A target that
// is neither needs targetAI to be active and enabled, so a burst at another character ends once
// that brain is switched off.
bool NPCAttack::targetValid() const {
  if (!AIComponent) return false;
  const NPCBrain& ai = *AIComponent;
  Transform* target = ai.target.get();
  if (!target) return false;
  if (ai.playerObj && target == &ai.playerObj->transform()) return true;
  if (ai.playerLean && target == ai.playerLean.get()) return true;
  return ai.targetAI && ai.targetAI->isActiveAndEnabled();
}

void NPCAttack::update() {
  if (Time::time() > shootStartTime + fireRate) shooting = false;
  if (!doneShooting && shotsFired < burstShots + randShotsAmt && targetValid()) {
    Fire();
    // Drawn once per burst, after update's first call to Fire; until then the check above uses the
    // previous burst's number. With burstShots 3 and randomShots 3 the draw is 0, 1 or 2, making
    // bursts of three to five shots.
    if (!randBurstState) {
      randShotsAmt = randomShots > 0 ? Random::range(0, randomShots) : 0;
      randBurstState = true;
    }
    return;
  }
  // Reached when the count is used up, the target is lost or no burst is running; the next burst
  // waits for a call to Fire from outside update.
  shotsFired = 0;
  doneShooting = true;
  randBurstState = false;
}

void NPCAttack::Fire() {
  // A reload holds the burst without ending it: shotsFired stays, and update goes on from there
  // once reloading is cleared, if the target is still valid.
  if (reloading) {
    shooting = false;
    return;
  }
  // update clears this flag too, so the inner check matters when the brain calls first in a frame:
  // that call just clears the flag and the next one shoots. At 60 frames a second and a fireRate
  // of 0.097, shots come every sixth frame, 0.1 s apart.
  if (shooting) {
    if (shootStartTime + fireRate < Time::time()) shooting = false;
    return;
  }
  FireOneShot();
  shootStartTime = Time::time();
  shooting = true;
  doneShooting = false;
}

void NPCAttack::FireOneShot() {
  AudioSource* male = screamSource(MaleScreamsound);
  AudioSource* female = screamSource(FemaleScreamsound);
  if (male && female && !male->isPlaying() && !female->isPlaying()) startRoutine(Screamsound());

  if (AIComponent) {
    const NPCBrain& ai = *AIComponent;
    const vec3 seen = ai.lastSeenTargetPos;
    const vec3 me = transform().position();
    const vec3 jitter{Random::range(-inaccuracy, inaccuracy), Random::range(-inaccuracy, inaccuracy),
                      Random::range(-inaccuracy, inaccuracy)};
    // Within 2.5 m the aim is exact. Further off each axis shifts by up to inaccuracy, and eye
    // height is added just for a standing player, so that shots at a low stance are not aimed
    // above it.
    if (glm::distance(me, seen) <= 2.5f) {
      targetPos = seen;
    } else if (ai.targetAI) {
      targetPos = seen + jitter;
    } else {
      bool low = FPSWalker && FPSWalker->stance() != Stance::Stand;
      vec3 up = playerObj ? playerObj->transform().up() : math::kUp;
      targetPos = low ? seen + jitter : seen + jitter + up * ai.targetEyeHeight;
    }
    rayOrigin = me + math::kUp * ai.eyeHeight;
    vec3 toTarget = targetPos - rayOrigin;
    float reach = glm::length(toTarget);
    targetDir = reach > 0 ? toTarget / reach : transform().forward();

    if (muzzleFlashTransform && WeaponEffectsComponent)
      WeaponEffectsComponent->drawTracer(targetDir, muzzleFlashTransform->position(), -3, 0, false);

    // Everyone within earshot hears it: its own side ignores it, bystanders run.
    NPCRegistry::reportShot(rayOrigin, &transform(), ai.faction);

    // A trigger volume is not a body a bullet stops in: the zone an officer carries to mount his
    // bike, a pickup's reach or the river's water would otherwise take every shot meant for him.
    hitObject = false;
    // The ray is only as long as the distance to targetPos, so nothing behind the aimed point is
    // struck.
    hits = Physics::raycastAll(rayOrigin, targetDir, reach, ai.searchMask, QueryTriggerInteraction::Ignore);
    for (const RaycastHit& hit : hits) {
      if (!hit.transform || hit.transform->isChildOf(&transform())) continue;
      hitObject = true;
      dealHit(hit);
      break;
    }
  }

  if (aSource) {
    aSource->clip = firesnd;
    aSource->pitch = Random::range(fireFxRandPitch, 1.0f);
    // Dividing by the source's volume offsets it: at 0.5 the scale is 1.6, and 0.5 × 1.6 is 0.8
    // again. A source at zero volume is skipped, which also avoids dividing by zero.
    if (aSource->volume > 0) aSource->playOneShot(firesnd, 0.8f / aSource->volume);
  }
  ++shotsFired;
  mFlashState = true;
  setEnabled(true);
}

void NPCAttack::dealHit(const RaycastHit& hit) {
  GameObject* struck = hit.gameObject;
  if (hit.rigidbody)
    hit.rigidbody->addForceAtPosition(force * targetDir / (Time::fixedDeltaTime() * 100), hit.point);
  if (!hit.collider || !struck) return;
  const int layer = struck->layer();
  if (layer != 20 && layer != 11 && WeaponEffectsComponent)
    WeaponEffectsComponent->impactEffect(hit.collider, hit.point, true, isMeleeAttack, hit.normal);
  // At damage 10 the draw lies between 10 and 20, and one draw serves whichever receiver the layer
  // picks.
  damageAmt = Random::range(damage, 2 * damage);
  switch (layer) {
    case 0:
      // Props that break, burst or blow up answer "Damage"; the rest ignore it.
      struck->sendMessage("Damage", Variant(damageAmt));
      break;
    case 11:
    case 20:
      if (auto* player = struck->getComponent<ShooterPlayer>()) player->damage(damageAmt, &gameObject(), isMeleeAttack);
      if (auto* lean = struck->getComponent<LeanCollider>()) lean->damage(damageAmt);
      break;
    case 13:
      // The struck collider may sit on a child of the character, so the search goes up the
      // parents.
      if (auto* victim = struck->getComponentInParent<CharacterDamage>())
        victim->ApplyDamage(damageAmt, vec3{0}, transform().position(), &transform(), false, false, nullptr, 0);
      break;
    default:
      break;
  }
}

// Shows the flash for the first third of the fire interval, about 0.032 s at a fireRate of 0.097.
// mFlashState marks a shot whose flash has not been shown yet, so the renderer is switched on once
// per shot and off after that.
void NPCAttack::lateUpdate() {
  if (!muzzleFlash) return;
  if (Time::time() - shootStartTime < 0.33f * fireRate) {
    if (mFlashState) {
      muzzleFlash->setEnabled(true);
      mFlashState = false;
    }
  } else if (!mFlashState) {
    muzzleFlash->setEnabled(false);
  }
}

Routine NPCAttack::Screamsound() {
  AudioSource* male = screamSource(MaleScreamsound);
  AudioSource* female = screamSource(FemaleScreamsound);
  if (male) male->play();
  if (female) female->play();
  co_await seconds(4);
  // The scream objects may have gone with their scene meanwhile.
  if ((male = screamSource(MaleScreamsound))) male->stop();
  if ((female = screamSource(FemaleScreamsound))) female->stop();
}

// These strings are the keys scene data uses, such as burstShots, so changing one breaks the
// scenes that set it.
void NPCAttack::describe(Describe<NPCAttack>& d) {
  d.field("AIComponent", &NPCAttack::AIComponent)
      .field("WeaponEffectsComponent", &NPCAttack::WeaponEffectsComponent)
      .field("FPSWalker", &NPCAttack::FPSWalker)
      .field("playerObj", &NPCAttack::playerObj)
      .field("myTransform", &NPCAttack::myTransform)
      .field("targetPos", &NPCAttack::targetPos)
      .field("range", &NPCAttack::range)
      .field("inaccuracy", &NPCAttack::inaccuracy)
      .field("fireRate", &NPCAttack::fireRate)
      .field("burstShots", &NPCAttack::burstShots)
      .field("randomShots", &NPCAttack::randomShots)
      .field("force", &NPCAttack::force)
      .field("damage", &NPCAttack::damage)
      .field("isMeleeAttack", &NPCAttack::isMeleeAttack)
      .field("damageAmt", &NPCAttack::damageAmt)
      .field("doneShooting", &NPCAttack::doneShooting)
      .field("shotsFired", &NPCAttack::shotsFired)
      .field("randBurstState", &NPCAttack::randBurstState)
      .field("randShotsAmt", &NPCAttack::randShotsAmt)
      .field("shooting", &NPCAttack::shooting)
      .field("reloading", &NPCAttack::reloading)
      .field("mFlashState", &NPCAttack::mFlashState)
      .field("rayOrigin", &NPCAttack::rayOrigin)
      .field("targetDir", &NPCAttack::targetDir)
      .field("hitObject", &NPCAttack::hitObject)
      .field("muzzleFlash", &NPCAttack::muzzleFlash)
      .field("muzzleFlashTransform", &NPCAttack::muzzleFlashTransform)
      .field("firesnd", &NPCAttack::firesnd)
      .field("fireFxRandPitch", &NPCAttack::fireFxRandPitch)
      .field("aSource", &NPCAttack::aSource)
      .field("MaleScreamsound", &NPCAttack::MaleScreamsound)
      .field("FemaleScreamsound", &NPCAttack::FemaleScreamsound)
      .field("shootStartTime", &NPCAttack::shootStartTime)
      .method("Fire", &NPCAttack::Fire)
      .method("FireOneShot", &NPCAttack::FireOneShot)
      .method("Screamsound", &NPCAttack::Screamsound);
}

}  // namespace game
