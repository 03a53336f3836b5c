/*
 * Runs one firearm as a per-frame sequence in update() plus timed routines for reloads, flashes,
 * cases, throws and strikes. The two sides talk through flags: routines set retract, isreloading,
 * canaim and canfire, and update() reads them to choose the pose, the zoom and whether a shot may
 * go. A shot passes from fire() through shoot() to the shared ray caster, then spendRound() takes
 * it from the magazine. Reloads move rounds from ammo to currentammo and lock weapon switching and
 * climbing meanwhile. awake() finds the components that start() and onstart() then fill in.
 */
#include "game/player/generic_shooter.h"

#include <algorithm>

#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/particle_emitter.h"
#include "platform/tween/tween.h"

namespace game {

using namespace platform;

// A trigger that reports as an axis counts as held only past 0.1, so a small resting value does
// not fire.
bool genericShooter::fireHeld() { return Input::getButton("Fire1") || Input::getAxisRaw("Fire1") > 0.1f; }
bool genericShooter::aimHeld() const { return Input::getButton("Aim") || Input::getAxisRaw("Aim") > 0.1f; }

Camera* genericShooter::mainCamera() const { return Camera::main(); }

bool genericShooter::animationPlaying() const { return myanimation && myanimation->isPlaying(); }

// The playing clip is the rate limit: a 0.55 s fire clip at speed 1.1 lasts 0.5 s, and no shot can
// start before it ends.
bool genericShooter::mayShoot() const { return Time::timeScale() >= 0.1f && !animationPlaying(); }

// A missing clip counts as length 0, so a reload without an animation has no waiting time and
// still runs all its steps.
float genericShooter::clipLength(const std::string& clip) const {
  if (!myanimation || !myanimation->hasClip(clip)) return 0;
  return myanimation->state(clip)->length;
}

void genericShooter::playClip(const std::string& clip, float clipSpeed) {
  if (!myanimation || !myanimation->hasClip(clip)) return;
  myanimation->state(clip)->speed = clipSpeed;
  // A clip still playing from before would go on where it is; a new shot starts it over.
  myanimation->stop(clip);
  myanimation->play(clip);
}

// Sets every property it relies on, because one source serves the ready, reload and empty sounds
// in turn and would otherwise keep the last one's settings.
void genericShooter::playOn(AudioSource* source, const Asset<AudioClip>& clip, float pitch) {
  if (!source || !clip) return;
  source->clip = clip;
  source->loop = false;
  source->volume = 1;
  source->pitch = pitch;
  source->play();
}

void genericShooter::awake() {
  if (rayfirer) weaponfirer = rayfirer->gameObject().getComponent<raycastfire>();
  if (player) playercontrol = player->gameObject().getComponent<playercontroller>();
  myanimation = getComponent<Animation>();
}

void genericShooter::start() {
  // The rounds loaded at the start define the magazine, so a clipSize from the scene is replaced
  // here: currentammo 20 gives a magazine of 20.
  clipSize = currentammo;
  nextField = normalFOV;
  weaponnextfield = weaponnormalFOV;
  if (myanimation) myanimation->stop();
  onstart();
}

void genericShooter::doNormal() { onstart(); }

// Put away mid-reload, the weapon's reload stops with it (and starts over when it is shown), so
// it lets go of the holster and the ladder; held, they would stay blocked for as long as it is away.
void genericShooter::onDisable() {
  // isreloading stays set on purpose: onstart() reads it to know that the reload has to be started
  // over.
  if (!isreloading) return;
  if (inventory) inventory->canswitch = true;
  if (playercontrol) playercontrol->canclimb = true;
}

void genericShooter::doRetract() { playClip(hideAnim); }

// Brings the weapon into its ready state, both at the start and on each doNormal().
void genericShooter::onstart() {
  if (myAudioSource) myAudioSource->stop();
  if (fireAudioSource) fireAudioSource->stop();
  if (!weaponfirer && rayfirer) weaponfirer = rayfirer->gameObject().getComponent<raycastfire>();
  if (weaponfirer) {
    // The caster is shared between weapons, so the one being shown must overwrite what the
    // previous one left there.
    weaponfirer->inaccuracy = inaccuracy;
    weaponfirer->damage = damage;
    weaponfirer->range = range;
    weaponfirer->force = force;
    weaponfirer->projectilecount = projectilecount;
  }
  if (!inventory && player) {
    // Runs until the selector has been found once, so the starting reserve is reported a single
    // time.
    inventory = player->gameObject().getComponent<weaponselector>();
    if (inventory) inventory->InitCurrentWeaponAmmo(ammo);
  }
  if (inventory) inventory->showAIM(false);
  // Must come before the reload below, since reload() refuses to start while a clip is playing.
  if (myanimation) myanimation->stop();
  if (isreloading) {
    // Hidden half-way through a reload: it starts again from the beginning.
    isreloading = false;
    reload();
    return;
  }
  if (clipShell) clipShell->gameObject().setActive(true);
  playOn(myAudioSource.get(), readySound);
  playClip(readyAnim);
  canaim = canfire = true;
  if (inventory) inventory->showAIM(true);
}

void genericShooter::update() {
  const float dt = Time::deltaTime();
  // 1.
  if (Input::getButton("Reload") && currentammo != clipSize && ammo > 0) reload();
  // 2.
  const float d = speed * dt;
  // The spread is chosen further down with the stance, so a change of aim reaches the caster on
  // the next frame.
  if (weaponfirer) weaponfirer->inaccuracy = inaccuracy;
  // 3. Zoom.
  if (Camera* cam = mainCamera()) cam->fieldOfView = math::lerp(cam->fieldOfView, nextField, 2 * dt);
  // Closes a share of the remaining gap each frame, fast at first and then slower: from 32 toward
  // 20 with a 0.02 s frame, the first step is 4 percent of 12, giving 31.52.
  if (weaponcamera) weaponcamera->fieldOfView = math::lerp(weaponcamera->fieldOfView, weaponnextfield, 2 * dt);
  // 4.
  if (inventory) inventory->currentammo = currentammo;
  // 5. Grenade, at most one a second.
  if (inventory && Input::getButton("ThrowGrenade") && !animationPlaying() && inventory->grenade > 0 && mayStartAction() &&
      Time::timeSinceLevelLoad() > inventory->lastGrenade + 1) {
    // The time is kept on the selector and not on the weapon, so changing weapons does not shorten
    // the wait.
    inventory->lastGrenade = Time::timeSinceLevelLoad();
    startRoutine(grenadeThrow());
  }
  // 6.
  if (Input::getButton("Melee") && !animationPlaying() && mayStartAction()) startRoutine(meleeStrike());
  // 7. Stance.
  Transform& t = transform();
  // A throw or strike overrides running and aiming. The weapon drops at twice the normal pose
  // speed, and the flags are cleared every frame until the routine ends and lifts retract.
  if (retract) {
    canaim = canfire = false;
    t.setLocalPosition(math::moveTowards(t.localPosition(), retractPos, 2 * d));
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
  } else if (playercontrol && playercontrol->running) {
    canfire = false;
    t.setLocalPosition(math::moveTowards(t.localPosition(), runposition, d));
    wantedrotation = {runXrotation, runYrotation, 0};
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
  } else {
    // canfire is worked out afresh each frame, so whatever blocks firing for longer must act after
    // this point or through retract, running or isreloading.
    canfire = true;
    wantedrotation = vec3{0};
    // Reloading clears canaim, so the weapon returns to the hip and zooms out even with the aim
    // control held.
    if (aimHeld() && canaim) {
      inaccuracy = spreadAim;
      t.setLocalPosition(math::moveTowards(t.localPosition(), aimposition, d));
      weaponnextfield = weaponaimFOV;
      nextField = aimFOV;
    } else {
      inaccuracy = spreadNormal;
      t.setLocalPosition(math::moveTowards(t.localPosition(), normalposition, d));
      weaponnextfield = weaponnormalFOV;
      nextField = normalFOV;
    }
  }
  // 8.
  t.setLocalRotation(math::slerp(t.localRotation(), math::euler(wantedrotation), std::min(1.0f, 3 * d)));
  // 9. Dry: only the click is left.
  if (currentammo <= 0 && ammo <= 0) {
    // canreload stays off until pickAmmo() brings rounds. The isPlaying test lets each click
    // finish instead of restarting it every frame while the trigger is held.
    canfire = canreload = false;
    if (fireHeld() && myAudioSource && !myAudioSource->isPlaying()) playOn(myAudioSource.get(), emptySound);
  } else if (currentammo <= 0 && ammo > 0) {
    // Asked again every frame while the magazine is empty. reload() turns the request down until
    // the last shot's clip has ended, and again once a reload is under way.
    reload();
  }
  // 10.
  if (!isreloading && canfire) {
    // The crosshair is hidden while aiming down the sight. Aiming is recognised by the zoom
    // target, so weaponnormalFOV and weaponaimFOV must differ for the crosshair to show at all.
    if (inventory) inventory->showAIM(weaponnextfield != weaponaimFOV);
    if (fireHeld()) fire();
  } else if (inventory) {
    inventory->showAIM(false);
  }
  afterFrame();
}

// Shifts the weapon along its local z only; nothing here undoes it. The stance step in update()
// pulls it back to the pose, so at speed 1 a kick of 0.05 is gone in about 0.05 s.
void genericShooter::kick(float lo, float hi) {
  vec3 p = transform().localPosition();
  p.z += Random::range(lo, hi);
  transform().setLocalPosition(p);
}

void genericShooter::shoot(Transform* fromMuzzle, Transform* smoke) {
  startRoutine(muzzleFlash(fromMuzzle, smoke));
  if (weaponfirer) {
    // The muzzle is set before firing because the caster is shared and may still hold another
    // weapon's.
    weaponfirer->currentmuzzle = fromMuzzle;
    weaponfirer->fire();
  }
  ++shotsFired;
}

// Takes the round from the magazine only; the reserve changes in refill() and pickAmmo().
void genericShooter::spendRound(Transform* ejector) {
  currentammo -= 1;
  startRoutine(shellEjection(shellejectdelay, ejector));
}

// The check comes first because the clip started here is what blocks the next call. With a fire
// clip playing, the reload asked for on the last round is refused, and update() starts it when the
// clip ends.
void genericShooter::fire() {
  if (!mayShoot()) return;
  kick(-0.05f, -0.01f);
  shoot(muzzle.get(), muzzlesmoke.get());
  playClip(fireAnim, fireAnimSpeed);
  spendRound(shellPos.get());
  if (currentammo <= 0) reload();
}

// The tests must come before playClip(), which would make animationPlaying() true. For a 2 s clip
// the magazine is hidden for the first second, the rounds arrive at 1 s and the weapon is free
// again at 2 s.
void genericShooter::reload() {
  if (animationPlaying() || !canreload || isreloading) return;
  const float L = clipLength(reloadAnim);
  startRoutine(reloadSequence(L));
  startMagazineHide(L * 0.5f);
  playOn(myAudioSource.get(), reloadSound);
  playClip(reloadAnim);
}

void genericShooter::startMagazineHide(float t) { startRoutine(magazineHide(t)); }

void genericShooter::beginReload() {
  if (playercontrol) playercontrol->canclimb = false;
  if (inventory) inventory->canswitch = false;
  isreloading = true;
  canaim = false;
}

void genericShooter::endReload() {
  isreloading = false;
  canaim = true;
  if (inventory) inventory->canswitch = true;
  if (playercontrol) playercontrol->canclimb = true;
}

// With a magazine of 20 and 50 in reserve this leaves 20 and 30; with 12 in reserve it leaves 12
// and 0, so the reserve never goes negative.
void genericShooter::refill() {
  // What was left in the magazine is dropped, not returned to the reserve.
  const int n = std::min(clipSize, ammo);
  currentammo = n;
  ammo -= n;
  if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
}

// The rounds move at the halfway point, so a reload cut short before then has changed neither
// count. beginReload() and endReload() must stay paired, or switching and climbing remain locked.
Routine genericShooter::reloadSequence(float length) {
  beginReload();
  co_await seconds(length * 0.5f);
  refill();
  co_await seconds(length * 0.5f);
  endReload();
}

Routine genericShooter::magazineHide(float t) {
  if (!clipShell) co_return;
  clipShell->gameObject().setActive(false);
  co_await seconds(t);
  // Tested again because the magazine object may have been destroyed during the wait.
  if (clipShell) clipShell->gameObject().setActive(true);
}

// Takes references by value, so they can be tested again after the wait. The random roll makes
// repeated flashes look different, and each is shown for 0.05 s.
Routine genericShooter::muzzleFlash(Ref<Transform> flash, Ref<Transform> smoke) {
  if (smoke)
    if (auto* emitter = smoke->gameObject().getComponent<ParticleEmitter>()) emitter->emit(1);
  if (!flash) co_return;
  flash->setLocalEulerAngles({0, 0, Random::range(0.0f, 360.0f)});
  flash->gameObject().setActive(true);
  co_await seconds(0.05f);
  if (flash) flash->gameObject().setActive(false);
}

Routine genericShooter::shellEjection(float t, Ref<Transform> at) {
  co_await seconds(t);
  if (!shell || !at) co_return;
  Ref<GameObject> c(instantiate(*shell, at->position(), at->rotation()));
  co_await nextFrame();
  // The case may have been removed in the frame since it was created.
  if (!c) co_return;
  if (auto* body = c->getComponent<Rigidbody>()) {
    body->addRelativeForce({60, 70, 0});
    body->addRelativeTorque({500, 20, 800});
  }
  // Starts from the weapon's local rotation and turns up to 90 degrees either way, so cases do not
  // all lie alike.
  c->transform().setLocalRotation(transform().localRotation() * math::euler(0, Random::range(-90.0f, 90.0f), 0));
}

// Keeps the weapon retracted for the length of the thrower's clip, or for no time if there is no
// thrower or clip. While retract is set, update() holds canfire off, which also keeps the base
// weapon from starting a second action.
Routine genericShooter::grenadeThrow() {
  canfire = false;
  retract = true;
  float wait = 0;
  if (grenadethrower) {
    grenadethrower->gameObject().setActive(true);
    grenadethrower->gameObject().broadcastMessage("throwstuff");
    if (auto* a = grenadethrower->gameObject().getComponent<Animation>(); a && a->hasClip("throwAnim"))
      wait = a->state("throwAnim")->length;
  }
  co_await seconds(wait);
  retract = false;
  canaim = canfire = true;
  if (grenadethrower) grenadethrower->gameObject().setActive(false);
}

Routine genericShooter::meleeStrike() {
  // The striking object is active only for the length of a strike, so finding it active means one
  // is still running.
  if (!meleeweapon || meleeweapon->gameObject().activeSelf()) co_return;
  retract = true;
  canfire = false;
  meleeweapon->gameObject().setActive(true);
  meleeweapon->gameObject().broadcastMessage("melee");
  float wait = 0;
  // Waits for the first clip in the list, whatever its name, so the strike must be that one.
  if (auto* a = meleeweapon->gameObject().getComponent<Animation>(); a && !a->clips.empty())
    wait = a->clips.front().length;
  co_await seconds(wait);
  retract = false;
  canaim = canfire = true;
  if (meleeweapon) meleeweapon->gameObject().setActive(false);
}

// The magazine is not touched. If it is empty, the next update() sees the new reserve and asks for
// the reload itself.
void genericShooter::pickAmmo(int count) {
  ammo += count;
  if (ammo > 0) canreload = true;
  if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
}

// The zoom targets set here and in DisableAim() last only until the next update(), whose stance
// step sets both again from the aim control.
void genericShooter::Aim() {
  inaccuracy = spreadAim;
  tween::moveLocal(transform(), aimposition, speed * Time::deltaTime());
  weaponnextfield = weaponaimFOV;
  nextField = aimFOV;
}

void genericShooter::DisableAim() {
  inaccuracy = spreadNormal;
  tween::moveLocal(transform(), normalposition, speed * Time::deltaTime());
  weaponnextfield = weaponnormalFOV;
  nextField = normalFOV;
}

// References found at run time, such as weaponfirer, playercontrol and inventory, are left out, as
// are the zoom and rotation targets that update() recalculates.
void genericShooter::describe(Describe<genericShooter>& d) {
  d.field("normalposition", &genericShooter::normalposition)
      .field("aimposition", &genericShooter::aimposition)
      .field("retractPos", &genericShooter::retractPos)
      .field("runposition", &genericShooter::runposition)
      .field("aimFOV", &genericShooter::aimFOV)
      .field("normalFOV", &genericShooter::normalFOV)
      .field("weaponnormalFOV", &genericShooter::weaponnormalFOV)
      .field("weaponaimFOV", &genericShooter::weaponaimFOV)
      .field("speed", &genericShooter::speed)
      .field("myAudioSource", &genericShooter::myAudioSource)
      .field("fireAudioSource", &genericShooter::fireAudioSource)
      .field("emptySound", &genericShooter::emptySound)
      .field("readySound", &genericShooter::readySound)
      .field("reloadSound", &genericShooter::reloadSound)
      .field("fireSound", &genericShooter::fireSound)
      .field("projectilecount", &genericShooter::projectilecount)
      .field("inaccuracy", &genericShooter::inaccuracy)
      .field("spreadNormal", &genericShooter::spreadNormal)
      .field("spreadAim", &genericShooter::spreadAim)
      .field("force", &genericShooter::force)
      .field("damage", &genericShooter::damage)
      .field("range", &genericShooter::range)
      .field("fireAnim", &genericShooter::fireAnim)
      .field("reloadAnim", &genericShooter::reloadAnim)
      .field("readyAnim", &genericShooter::readyAnim)
      .field("hideAnim", &genericShooter::hideAnim)
      .field("fireAnimSpeed", &genericShooter::fireAnimSpeed)
      .field("shell", &genericShooter::shell)
      .field("shellPos", &genericShooter::shellPos)
      .field("shellejectdelay", &genericShooter::shellejectdelay)
      .field("ammo", &genericShooter::ammo)
      .field("currentammo", &genericShooter::currentammo)
      .field("clipSize", &genericShooter::clipSize)
      .field("muzzle", &genericShooter::muzzle)
      .field("muzzlesmoke", &genericShooter::muzzlesmoke)
      .field("clipShell", &genericShooter::clipShell)
      .field("weaponcamera", &genericShooter::weaponcamera)
      .field("runXrotation", &genericShooter::runXrotation)
      .field("runYrotation", &genericShooter::runYrotation)
      .field("canaim", &genericShooter::canaim)
      .field("canfire", &genericShooter::canfire)
      .field("canreload", &genericShooter::canreload)
      .field("retract", &genericShooter::retract)
      .field("isreloading", &genericShooter::isreloading)
      .field("grenadethrower", &genericShooter::grenadethrower)
      .field("meleeweapon", &genericShooter::meleeweapon)
      .field("rayfirer", &genericShooter::rayfirer)
      .field("player", &genericShooter::player)
      .field("shotsFired", &genericShooter::shotsFired)
      .method("fire", &genericShooter::fire)
      .method("reload", &genericShooter::reload)
      .method("pickAmmo", &genericShooter::pickAmmo)
      .method("Aim", &genericShooter::Aim)
      .method("DisableAim", &genericShooter::DisableAim)
      .method("doNormal", &genericShooter::doNormal)
      .method("doRetract", &genericShooter::doRetract);
}

}  // namespace game
