/*
 * Answers the mover's contact callback by setting the touched body's velocity along the ground.
 */
#include "game/player/pushbodies.h"

#include "platform/core/transform.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"

namespace game {

using namespace platform;

void pushbodies::onControllerColliderHit(ControllerColliderHit& hit) {
  Rigidbody* body = hit.rigidbody;
  if (!body || body->isKinematic()) return;
  if (hit.moveDirection.y < -0.3f) return;
  // Overwriting, not adding, stops long contact from building speed: direction (0.6, 0, 0.8) at
  // power 2 gives (1.2, 0, 1.6).
  body->setVelocity(vec3{hit.moveDirection.x, 0, hit.moveDirection.z} * pushPower);
}

void pushbodies::describe(Describe<pushbodies>& d) { d.field("pushPower", &pushbodies::pushPower); }

}  // namespace game
