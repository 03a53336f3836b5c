/*
 * Drives a gun whose barrels must spin up before it shoots. afterFrame eases wantedspeed and
 * wantedpitch towards targets set by the trigger, turns the barrels and runs the motor sound; fire
 * reads the eased speed as its gate.
 */
#include "game/player/minigun.h"

#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"

#include "platform/audio/audio_source.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

// The trigger is the minigun's aim: spinning up brings it to the shoulder.
bool minigun::aimHeld() const { return fireHeld(); }

void minigun::fire() {
  // The gate uses the eased speed, not the target that jumps to 600 at once. From 0 it takes about
  // 0.9 s of holding the trigger to reach 500.
  if (!mayShoot() || wantedspeed < 500) return;
  kick(-0.05f, -0.01f);
  shoot(muzzle.get(), muzzlesmoke.get());
  playOn(fireAudioSource.get(), fireSound, 0.9f + 0.1f * Random::value());
  playClip(fireAnim, fireAnimSpeed);
  spendRound(shellPos.get());
  if (currentammo <= 0) reload();
}

void minigun::afterFrame() {
  const float dt = Time::deltaTime();
  const bool held = fireHeld();
  barrelsrotatespeed = held ? 600.0f : 0.0f;
  pitchspeed = held ? 1.0f : 0.3f;
  // Grenades and the baton wait while the barrels are driven.
  canfire2 = !held;
  // Each frame closes a share of the remaining gap: at 60 frames a second 1/30 of it, so the first
  // step from 0 towards 600 is 20.
  wantedspeed = math::lerp(wantedspeed, barrelsrotatespeed, 2 * dt);
  wantedpitch = math::lerp(wantedpitch, pitchspeed, 2 * dt);
  if (barrels) barrels->rotate(barrelrotatedirection * dt * wantedspeed);
  // Comes after the rotation, so the barrels turn even without a sound source.
  if (!servoAudioSource) return;
  servoAudioSource->pitch = wantedpitch;
  // Easing only approaches 0, so a small threshold ends the sound, roughly 3.7 s after release
  // from full speed.
  if (wantedspeed < 0.35f) {
    if (servoAudioSource->isPlaying()) servoAudioSource->stop();
  } else if (!servoAudioSource->isPlaying() && servosound) {
    servoAudioSource->clip = servosound;
    servoAudioSource->loop = true;
    servoAudioSource->play();
  }
}

void minigun::describe(Describe<minigun>& d) {
  d.base<genericShooter>()
      .field("servoAudioSource", &minigun::servoAudioSource)
      .field("servosound", &minigun::servosound)
      .field("barrels", &minigun::barrels)
      .field("barrelrotatedirection", &minigun::barrelrotatedirection)
      .field("barrelsrotatespeed", &minigun::barrelsrotatespeed)
      .field("wantedspeed", &minigun::wantedspeed)
      .field("wantedpitch", &minigun::wantedpitch)
      .field("pitchspeed", &minigun::pitchspeed)
      .field("canfire2", &minigun::canfire2)
      .field("ammoToReload", &minigun::ammoToReload)
      .field("nextshot", &minigun::nextshot)
      .field("shotinterval", &minigun::shotinterval)
      .field("smoothdamping", &minigun::smoothdamping);
}

}  // namespace game
