/*
 * start() books the removal at the end of the lifetime, update() adds thrust, and a collision ends
 * the flight early. Only the collision spawns the explosion; a timeout removes the rocket
 * silently.
 */
#include "game/player/rocket.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"

namespace game {

using namespace platform;

void rocket::start() { destroy(&gameObject(), waitTime); }

void rocket::update() {
  // `speed` is a force along the rocket's own z axis, not a velocity.
  if (auto* body = getComponent<Rigidbody>()) body->addRelativeForce({0, 0, speed});
}

void rocket::onCollisionEnter(Collision&) {
  // Several contacts can arrive in one step; only the first makes a blast.
  if (exploded_) return;
  exploded_ = true;
  // The identity rotation keeps the blast upright whatever the rocket's heading.
  if (explosion) instantiate(*explosion, transform().position(), quat{1, 0, 0, 0});
  destroy(&gameObject());
}

void rocket::describe(Describe<rocket>& d) {
  d.field("speed", &rocket::speed).field("explosion", &rocket::explosion).field("waitTime", &rocket::waitTime);
}

}  // namespace game
