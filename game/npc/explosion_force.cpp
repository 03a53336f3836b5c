/*
 * Does the whole blast in start: it collects the colliders inside the radius, pushes their bodies,
 * then sends the damage and who fired it up each struck object's hierarchy. Gathering is finished
 * before any message goes out, so what a handler destroys cannot upset the collider list while it
 * is being walked.
 */
#include "game/npc/explosion_force.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace game {

using namespace platform;

void explosionForce::start() {
  transform().setRotation(math::euler(myrotation));
  myaudio = getComponent<AudioSource>();
  // The removal is delayed by waitTime, so the rest of start still runs on a live object.
  destroy(&gameObject(), waitTime);

  const vec3 centre = transform().position();
  std::vector<Collider*> hits = Physics::overlapSphere(centre, radius);
  // Colliders of one body push it once; every collider's object hears about the blast.
  std::vector<GameObject*> struck;
  std::vector<Rigidbody*> pushed;
  for (Collider* c : hits) {
    GameObject* go = &c->gameObject();
    if (go == &gameObject()) continue;
    // The body is looked up on the collider's own object only, so a collider on a child without a
    // body gives no push, though its object is still told of the damage.
    if (auto* body = go->getComponent<Rigidbody>(); body && std::find(pushed.begin(), pushed.end(), body) == pushed.end()) {
      body->addExplosionForce(power, centre, radius, 3);
      pushed.push_back(body);
    }
    struck.push_back(go);
  }
  // Held as references: a handler may destroy what it was told about.
  std::vector<Ref<GameObject>> targets(struck.begin(), struck.end());
  for (Ref<GameObject>& go : targets) {
    if (!go) continue;
    go->sendMessageUpwards("Damage", Variant(damage));
    // The reference is tested again because the damage message just sent may have destroyed the
    // object.
    if (go) go->sendMessageUpwards("HasPlayerFiredGrenade", Variant(isPlayerFired));
  }
}

void explosionForce::describe(Describe<explosionForce>& d) {
  d.field("radius", &explosionForce::radius)
      .field("power", &explosionForce::power)
      .field("waitTime", &explosionForce::waitTime)
      .field("damage", &explosionForce::damage)
      .field("myaudio", &explosionForce::myaudio)
      .field("explodeSounds", &explosionForce::explodeSounds)
      .field("myrotation", &explosionForce::myrotation)
      .field("isPlayerFired", &explosionForce::isPlayerFired);
}

}  // namespace game
