/*
 * Counts damage down and, once only, swaps the drum for its explosion.
 */
#include "game/player/explosive_barrel.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace game {

using namespace platform;

void ExplosiveBarrel::Damage(float amount) {
  if (exploded) return;
  // From 100 hit points, two hits of 60 leave 40 and then -20, so the second sets it off.
  hitpoints -= amount;
  if (hitpoints > 0) return;
  // Marked first: the blast below reaches this drum too.
  exploded = true;
  // Without a template the drum simply disappears.
  if (explosion) instantiate(*explosion, transform().position() + vec3{0, 0.5f, 0}, quat{1, 0, 0, 0});
  destroy(&gameObject());
}

void ExplosiveBarrel::describe(Describe<ExplosiveBarrel>& d) {
  d.field("hitpoints", &ExplosiveBarrel::hitpoints)
      .field("explosion", &ExplosiveBarrel::explosion)
      .field("exploded", &ExplosiveBarrel::exploded)
      .method("Damage", &ExplosiveBarrel::Damage);
}

}  // namespace game
