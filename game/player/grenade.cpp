/*
 * Times a thrown charge and turns it into a blast: start launches the fuse coroutine, which sleeps
 * and then calls explode to spawn the template and remove this object.
 */
#include "game/player/grenade.h"

#include "game/npc/explosion_force.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void grenade::start() { startRoutine(fuse()); }

Routine grenade::fuse() {
  co_await seconds(waitTime);
  explode();
}

void grenade::explode() {
  // The blast takes its place from this transform, so it is spawned before destroy; with no
  // template set, the grenade just disappears.
  if (explosion)
    if (GameObject* blast = instantiate(*explosion, transform().position(), transform().rotation()))
      if (auto* force = blast->getComponent<explosionForce>()) force->isPlayerFired = true;
  destroy(&gameObject());
}

void grenade::Damage(float amount) { hitpoints -= amount; }

void grenade::describe(Describe<grenade>& d) {
  d.field("explosion", &grenade::explosion)
      .field("waitTime", &grenade::waitTime)
      .field("hitpoints", &grenade::hitpoints)
      .method("Damage", &grenade::Damage);
}

}  // namespace game
