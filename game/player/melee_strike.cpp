/*
 * Plays a melee swing and passes its hit on to the ray caster. The two halves are separate calls:
 * melee starts the animation and sound, and strike delivers the blow.
 */
#include "game/player/melee_strike.h"

#include "game/player/raycastfire.h"
#include "platform/core/transform.h"
#include "platform/core/game_object.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"

namespace game {

using namespace platform;

void MeleeStrike::melee() {
  if (auto* a = getComponent<Animation>(); a && !a->clips.empty()) {
    // Stopping first lets a call during a swing start the clip over.
    a->stop();
    a->play(a->clips.front().name);
  }
  if (audio && swingSound) audio->playOneShot(swingSound);
}

void MeleeStrike::strike() {
  // Counts even when no ray caster is set.
  ++strikes;
  if (rayfirer) rayfirer->fireMelee();
}

void MeleeStrike::describe(Describe<MeleeStrike>& d) {
  d.field("rayfirer", &MeleeStrike::rayfirer)
      .field("swingSound", &MeleeStrike::swingSound)
      .field("audio", &MeleeStrike::audio)
      .field("strikes", &MeleeStrike::strikes)
      .method("melee", &MeleeStrike::melee)
      .method("strike", &MeleeStrike::strike);
}

}  // namespace game
