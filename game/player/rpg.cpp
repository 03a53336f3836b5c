/*
 * Fires by spawning a projectile template and keeps the model on the launcher in step with it:
 * hidden by the shot, shown again during the reload. The shot that leaves no rounds asks for the
 * reload itself.
 */
#include "game/player/rpg.h"

#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void RPG::fire() {
  if (!mayShoot()) return;
  kick(-0.05f, -0.01f);
  if (rocket) rocket->gameObject().setActive(false);
  if (projectile && projectilePos) instantiate(*projectile, projectilePos->position(), projectilePos->rotation());
  ++shotsFired;
  playOn(fireAudioSource.get(), fireSound, 0.9f + 0.1f * Random::value());
  playClip(fireAnim, fireAnimSpeed);
  spendRound(shellPos.get());
  if (currentammo <= 0) reload();
}

// The model and the rounds come back together a fifth of the way in, and the reload ends with the
// full length. For a 3 s reload that is at 0.6 s and 3 s.
Routine RPG::reloadSequence(float length) {
  beginReload();
  co_await seconds(length * 0.2f);
  if (rocket) rocket->gameObject().setActive(true);
  refill();
  co_await seconds(length * 0.8f);
  endReload();
}

void RPG::describe(Describe<RPG>& d) {
  d.base<genericShooter>()
      .field("rocket", &RPG::rocket)
      .field("projectile", &RPG::projectile)
      .field("projectilePos", &RPG::projectilePos)
      .field("ammoToReload", &RPG::ammoToReload);
}

}  // namespace game
