/*
 * Decides whether a looker can see a point, first by distance and angle, then by a physics cast.
 * The functions keep no state between calls except the cast counters, which lineOfSight updates
 * while `countCasts` is on. A line counts as clear until a collider that is neither ignored nor
 * part of the target is struck.
 */
#include "platform/packages/npc/npc_senses.h"

#include <chrono>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"

namespace platform {

bool NPCSenses::countCasts = false;
NPCSenses::Counters NPCSenses::counters;

bool NPCSenses::inCone(const SightCone& cone, const vec3& point) {
  vec3 to = point - cone.eye;
  float dist = glm::length(to);
  if (dist > cone.range) return false;
  vec3 flatTo{to.x, 0, to.z};
  vec3 flatFwd{cone.forward.x, 0, cone.forward.z};
  float lt = glm::length(flatTo), lf = glm::length(flatFwd);
  // Straight above or below the eye counts as seen: nothing turns a head faster.
  if (lt < 1e-4f || lf < 1e-4f) return true;
  // The cosine shrinks as the angle grows, so a larger value means closer to straight ahead. For a
  // 120 degree cone the limit is cos 60 = 0.5: a point 45 degrees off gives about 0.71 and passes,
  // one at 90 degrees gives 0 and fails.
  float cosAngle = glm::dot(flatTo, flatFwd) / (lt * lf);
  return cosAngle >= std::cos(cone.angle * 0.5f * math::kDeg2Rad);
}

namespace {
bool isUnder(const Transform* t, const Transform* root) { return root && t && (t == root || t->isChildOf(root)); }
}  // namespace

bool NPCSenses::lineOfSight(const vec3& from, const vec3& to, const Transform* target, const Transform* self, int mask,
                            const Transform* alsoIgnored) {
  vec3 d = to - from;
  float dist = glm::length(d);
  if (dist < 1e-4f) return true;
  auto started = countCasts ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  bool clear = true;
  RaycastHit hit;
  if (Physics::raycast(from, d / dist, hit, dist, mask, QueryTriggerInteraction::Ignore)) {
    if (isUnder(hit.transform, self) || isUnder(hit.transform, alsoIgnored)) {
      // The looker's own arm is in the way: look past it.
      for (const RaycastHit& h : Physics::raycastAll(from, d / dist, dist, mask, QueryTriggerInteraction::Ignore)) {
        if (isUnder(h.transform, self) || isUnder(h.transform, alsoIgnored)) continue;
        clear = isUnder(h.transform, target);
        break;
      }
    } else {
      clear = isUnder(hit.transform, target);
    }
  }
  if (countCasts) {
    counters.casts++;
    counters.castSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  return clear;
}

}  // namespace platform
