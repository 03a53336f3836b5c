#include "platform/packages/shooter/damage_relay.h"

namespace platform {

void DamageRelay::Damage(float amount) {
  // A disabled relay passes nothing on, as a disabled receiver would take nothing.
  if (!enabled()) return;
  onDamage.invoke(*this, "onDamage", Variant(amount), amount);
}

void DamageRelay::describe(Describe<DamageRelay>& d) {
  d.field("onDamage", &DamageRelay::onDamage).method("Damage", &DamageRelay::Damage);
}

}  // namespace platform
