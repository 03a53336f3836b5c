/*
 * Passes a body part's hits and grenade flags on to the character's TacticalHealth, and drops them
 * when there is none.
 */
#include "platform/packages/tactical/hit_box.h"

#include "platform/core/game_object.h"
#include "platform/packages/tactical/tactical_health.h"

namespace platform {

TacticalHealth* HitBox::healthComponent() {
  // Searches only while the reference is unset; one that was set but no longer resolves gives
  // null.
  if (!health && health.unset()) health = gameObject().getComponentInParent<TacticalHealth>(true);
  return health.get();
}

void HitBox::Damage(float amount) {
  TacticalHealth* h = healthComponent();
  if (!h) return;
  // Amount and factor go separately because the health remembers the unscaled amount to recognise
  // the same message later.
  h->applyPartDamage(amount, multiplier);
}

void HitBox::HasPlayerFiredGrenade(bool byPlayer) {
  if (TacticalHealth* h = healthComponent()) h->HasPlayerFiredGrenade(byPlayer);
}

void HitBox::describe(Describe<HitBox>& d) {
  d.field("part", &HitBox::part)
      .field("multiplier", &HitBox::multiplier)
      .field("health", &HitBox::health)
      .method("Damage", &HitBox::Damage)
      .method("HasPlayerFiredGrenade", &HitBox::HasPlayerFiredGrenade);
}

}  // namespace platform
