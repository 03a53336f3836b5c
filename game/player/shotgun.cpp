/*
 * Paces firing and reloading with routines that wait out the animation clips. fire() hands over to
 * fireSequence(), which holds `cycling_` through shot and pump, and reload() hands over to
 * shellByShell(), which moves rounds from the reserve to the tube one at a time.
 */
#include "game/player/shotgun.h"

#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"

#include "game/player/weaponselector.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void shotgun::fire() {
  if (!mayShoot() || cycling_) return;
  kick(-0.05f, -0.01f);
  startRoutine(fireSequence());
}

Routine shotgun::fireSequence() {
  cycling_ = true;
  shoot(muzzle.get(), muzzlesmoke.get());
  playOn(fireAudioSource.get(), fireSound, 0.9f + 0.1f * Random::value());
  playClip(fireAnim);
  currentammo -= 1;
  // Decided before the wait, so a change to `currentammo` during the fire clip cannot alter
  // whether the pump follows.
  const bool last = currentammo <= 0;
  co_await seconds(clipLength(fireAnim));
  if (last) {  // no pump after the last shell: the empty tube reloads
    cycling_ = false;
    co_return;
  }
  playOn(myAudioSource.get(), pumpSound);
  playClip(pumpAnim);
  // Runs as its own routine, so its delay passes alongside the pump clip instead of lengthening
  // the sequence.
  startRoutine(shellEjection(shellejectdelay, shellPos));
  co_await seconds(clipLength(pumpAnim));
  cycling_ = false;
}

void shotgun::reload() {
  if (animationPlaying() || !canreload || isreloading) return;
  startRoutine(shellByShell());
}

Routine shotgun::shellByShell() {
  beginReload();
  playClip(toreloadAnim);
  co_await seconds(clipLength(toreloadAnim));
  // Stops at a full tube or an empty reserve. With clipSize 8, 5 loaded and 2 in reserve, it feeds
  // two shells and ends at 7 and 0.
  while (currentammo < clipSize && ammo > 0) {
    const float L = clipLength(reloadonceAnim);
    playClip(reloadonceAnim);
    playOn(myAudioSource.get(), reloadonceSound);
    if (handshell) handshell->gameObject().setActive(true);
    co_await seconds(L * 0.4f);
    if (handshell) handshell->gameObject().setActive(false);
    // The shell changes over 40% into the clip, as the one in the hand vanishes. Both counts
    // change together, so a reload stopped half-way neither loses nor gains rounds.
    currentammo += 1;
    ammo -= 1;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    co_await seconds(L * 0.6f);
  }
  playOn(myAudioSource.get(), reloadlastSound);
  playClip(reloadlastAnim);
  startRoutine(shellEjection(1.5f * shellejectdelay, shellPos));
  co_await seconds(clipLength(reloadlastAnim));
  endReload();
}

void shotgun::describe(Describe<shotgun>& d) {
  d.base<genericShooter>()
      .field("handshell", &shotgun::handshell)
      .field("pumpSound", &shotgun::pumpSound)
      .field("pumpAnim", &shotgun::pumpAnim)
      .field("toreloadAnim", &shotgun::toreloadAnim)
      .field("reloadonceAnim", &shotgun::reloadonceAnim)
      .field("reloadonceSound", &shotgun::reloadonceSound)
      .field("reloadlastAnim", &shotgun::reloadlastAnim)
      .field("reloadlastSound", &shotgun::reloadlastSound);
}

}  // namespace game
