/*
 * Picks the helicopter a pilot should look at, in one pass that keeps two running minima: the
 * nearest with a clear line from the eye, and the nearest of all.
 */
#include "game/autoplay/air_targets.h"

#include "game/npc/helicopter_health_script.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace game::autoplay {

namespace {
// The helicopter's cabin sits this far above its origin (the skids).
constexpr float kCabinHeight = 1.5f;
constexpr float kSightRange = 160;

// A transform counts as within itself; a null `t` gives false.
bool within(const platform::Transform* t, const platform::Transform& of) {
  for (; t; t = t->parent())
    if (t == &of) return true;
  return false;
}
}  // namespace

AirTarget nearestHelicopter(const platform::Transform& levelRoot, const platform::vec3& eye, int ignoreLayers) {
  AirTarget seen, any;
  for (HelicopterHealthScript* h : platform::findObjectsOfType<HelicopterHealthScript>(false)) {
    if (h->helicopterDestroy || h->helicopterHealth <= 0 || !h->gameObject().activeInHierarchy() ||
        !within(&h->transform(), levelRoot))
      continue;
    const platform::Transform& body = h->transform();
    const platform::vec3 aim = body.position() + body.up() * kCabinHeight;
    const float d = glm::length(aim - eye);
    if (d < any.distance) any = {&body, aim, d, false};
    // Cheap distance tests come first, so no ray is cast for a helicopter that could not win.
    if (d >= seen.distance || d > kSightRange) continue;
    platform::RaycastHit hit;
    // A hit on the helicopter's own colliders does not block; a hit without a transform does.
    const bool blocked = platform::Physics::linecast(eye, aim, hit, ~ignoreLayers, platform::QueryTriggerInteraction::Ignore) &&
                         !(hit.transform && within(hit.transform, body));
    if (!blocked) seen = {&body, aim, d, true};
  }
  // A visible one at 120 beats a hidden one at 40.
  return seen.body ? seen : any;
}

}  // namespace game::autoplay
