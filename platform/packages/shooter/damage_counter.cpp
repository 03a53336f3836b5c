/*
 * Tallies each Damage call, takes the attacker and melee flag from the delivery in progress, and
 * shows the new hit count on the label if one is set.
 */
#include "platform/packages/shooter/damage_counter.h"

#include "platform/core/game_object.h"
#include "platform/packages/shooter/damage_message.h"
#include "platform/ui/text.h"

namespace platform {

void DamageCounter::Damage(float amount) {
  ++hits;
  totalDamage += amount;
  lastAmount = amount;
  const DamageContext* ctx = DamageMessage::current();
  // Called directly, outside a delivery, the hit still counts but the last attacker becomes null.
  lastAttacker = ctx ? ctx->attacker : nullptr;
  if (ctx && ctx->melee) ++meleeHits;
  if (label) label->setText("hits " + std::to_string(hits));
}

void DamageCounter::describe(Describe<DamageCounter>& d) {
  d.field("label", &DamageCounter::label)
      .field("hits", &DamageCounter::hits)
      .field("meleeHits", &DamageCounter::meleeHits)
      .field("totalDamage", &DamageCounter::totalDamage)
      .method("Damage", &DamageCounter::Damage);
}

}  // namespace platform
