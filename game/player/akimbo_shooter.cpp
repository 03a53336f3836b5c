/*
 * Fires one shot from one of two guns and hands the next shot to the other. The base class decides
 * whether a shot is allowed and supplies the shared steps, while this class picks which gun's
 * parts each step uses. The ammunition count is shared, so an empty count reloads both guns
 * together.
 */
#include "game/player/akimbo_shooter.h"

#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

#include "platform/core/random.h"

namespace game {

using namespace platform;

void akimboShooter::fire() {
  if (!mayShoot()) return;
  kick(-0.05f, -0.01f);
  // Read once for the whole shot, so muzzle, smoke, sound, clip and case all belong to the same
  // gun.
  const bool left = fireleft;
  shoot(left ? muzzle1.get() : muzzle2.get(), left ? muzzlesmoke1.get() : muzzlesmoke2.get());
  // The last argument varies slightly from shot to shot: a random value of 0.5 gives 0.95.
  playOn(left ? fireAudioSource1.get() : fireAudioSource2.get(), fireSound, 0.9f + 0.1f * Random::value());
  playClip(left ? fireAnim1 : fireAnim2, fireAnimSpeed);
  spendRound(left ? shellPos1.get() : shellPos2.get());
  // Reached only by a shot that mayShoot allowed, so a refused one does not change sides.
  fireleft = !fireleft;
  if (currentammo <= 0) reload();
}

void akimboShooter::describe(Describe<akimboShooter>& d) {
  d.base<genericShooter>()
      .field("fireAudioSource1", &akimboShooter::fireAudioSource1)
      .field("fireAudioSource2", &akimboShooter::fireAudioSource2)
      .field("fireAnim1", &akimboShooter::fireAnim1)
      .field("fireAnim2", &akimboShooter::fireAnim2)
      .field("shellPos1", &akimboShooter::shellPos1)
      .field("shellPos2", &akimboShooter::shellPos2)
      .field("muzzle1", &akimboShooter::muzzle1)
      .field("muzzle2", &akimboShooter::muzzle2)
      .field("muzzlesmoke1", &akimboShooter::muzzlesmoke1)
      .field("muzzlesmoke2", &akimboShooter::muzzlesmoke2)
      .field("fireleft", &akimboShooter::fireleft);
}

}  // namespace game
