/*
 * Fires and reloads a belt-fed gun and keeps its eight visible cartridges in step with the
 * magazine. afterFrame derives the belt from currentammo and picks nextbullet, the cartridge that
 * the following fire call hides as it shoots. Above seven rounds the belt stays complete and
 * nextbullet is empty.
 */
#include "game/player/machinegun.h"

#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "platform/render/camera.h"

#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void machinegun::fire() {
  if (!mayShoot()) {
    if (animationPlaying() && nextbullet) nextbullet->gameObject().setActive(true);
    return;
  }
  if (nextbullet) nextbullet->gameObject().setActive(false);
  kick(-0.05f, 0.05f);
  shoot(muzzle.get(), muzzlesmoke.get());
  playOn(fireAudioSource.get(), fireSound, 0.9f + 0.2f * Random::value());
  playClip(fireAnim, fireAnimSpeed);
  spendRound(shellPos.get());
  // Tested after spendRound, so that it sees the count this shot left.
  if (currentammo <= 0) reload();
}

void machinegun::reload() {
  if (animationPlaying() || !canreload || isreloading) return;
  // Both counts must reach 6 for the long reload: 6 loaded with 10 spare plays it, while 5 loaded,
  // or only 4 spare, plays the short one.
  const bool full = currentammo >= 6 && ammo >= 6;
  const std::string& clip = full ? reloadAnim : reload2Anim;
  const float L = clipLength(clip);
  startRoutine(reloadSequence(L));
  // Both timings follow the chosen clip: one of 2 s passes 2 to the sequence and 1 to the magazine
  // hide.
  startMagazineHide(L * 0.5f);
  playOn(myAudioSource.get(), full ? reloadSound : reload2Sound);
  playClip(clip);
}

void machinegun::afterFrame() {
  Ref<Transform>* belt[] = {&bullet1, &bullet2, &bullet3, &bullet4, &bullet5, &bullet6, &bullet7, &bullet8};
  auto show = [](Ref<Transform>& b, bool on) {
    // Unset cartridges are skipped, and setActive is called only on a real change, since this runs
    // repeatedly.
    if (b && b->gameObject().activeSelf() != on) b->gameObject().setActive(on);
  };
  if (currentammo >= 8) {
    for (auto* b : belt) show(*b, true);
    nextbullet = nullptr;
  } else if (currentammo >= 1) {
    // With 5 rounds left, indices 5 to 7 hide bullet6 to bullet8, and nextbullet becomes bullet5.
    for (int i = currentammo; i < 8; ++i) show(*belt[i], false);
    nextbullet = *belt[currentammo - 1];
  } else {
    for (auto* b : belt) show(*b, false);
    nextbullet = bullet1;
  }
}

void machinegun::describe(Describe<machinegun>& d) {
  d.base<genericShooter>()
      .field("reload2Sound", &machinegun::reload2Sound)
      .field("reload2Anim", &machinegun::reload2Anim)
      .field("bullet1", &machinegun::bullet1)
      .field("bullet2", &machinegun::bullet2)
      .field("bullet3", &machinegun::bullet3)
      .field("bullet4", &machinegun::bullet4)
      .field("bullet5", &machinegun::bullet5)
      .field("bullet6", &machinegun::bullet6)
      .field("bullet7", &machinegun::bullet7)
      .field("bullet8", &machinegun::bullet8)
      .field("smoothdamping", &machinegun::smoothdamping);
}

}  // namespace game
