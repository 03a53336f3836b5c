/*
 * A throw runs in two halves: throwstuff decides whether one may happen, takes the grenade and
 * starts sound and clip at once, while the routine launch waits, creates the projectile and pushes
 * it. The clip also serves as the lock between throws, because a new one is refused while it
 * plays. The count itself lives in the weaponselector on the player object.
 */
#include "game/player/throwgrenade.h"

#include "game/player/weaponselector.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"

namespace game {

using namespace platform;

void throwgrenade::awake() { myanimation = getComponent<Animation>(); }

// The hand was put away the moment its last throw ended; it comes out at rest.
void throwgrenade::onEnable() {
  if (myanimation) myanimation->stop();
}

void throwgrenade::throwstuff() {
  // Both lookups happen on the first throw that needs them and are then kept in the fields.
  if (!player) player = GameObject::find("playerController");
  if (!inventory && player) inventory = player->getComponent<weaponselector>();
  const bool busy = myanimation && myanimation->isPlaying("throwAnim");
  if (busy || !inventory || inventory->grenade < 1) return;
  inventory->grenade -= 1;
  startRoutine(launch());
  if (myAudioSource && throwSound) {
    myAudioSource->clip = throwSound;
    myAudioSource->pitch = 0.9f + 0.1f * Random::value();
    myAudioSource->play();
  }
  if (myanimation) myanimation->play("throwAnim");
}

Routine throwgrenade::launch() {
  co_await seconds(ejectdelay);
  if (!projectile) co_return;
  Ref<GameObject> g(instantiate(*projectile, transform().position(), transform().rotation()));
  ++thrown;
  co_await nextFrame();
  // The projectile can be gone after the frame's wait, so the reference is tested again.
  if (!g) co_return;
  // The push is in the body's own axes: a throwforce of 600 gives 150 up and 600 forward.
  if (auto* body = g->getComponent<Rigidbody>()) body->addRelativeForce({0, 0.25f * throwforce, throwforce});
}

void throwgrenade::describe(Describe<throwgrenade>& d) {
  d.field("throwforce", &throwgrenade::throwforce)
      .field("ejectdelay", &throwgrenade::ejectdelay)
      .field("projectile", &throwgrenade::projectile)
      .field("throwSound", &throwgrenade::throwSound)
      .field("myAudioSource", &throwgrenade::myAudioSource)
      .field("player", &throwgrenade::player)
      .field("inventory", &throwgrenade::inventory)
      .field("thrown", &throwgrenade::thrown)
      .method("throwstuff", &throwgrenade::throwstuff);
}

}  // namespace game
