#pragma once
// Hands every "Damage" that reaches its object (a shot, a melee blow or a blast on the object or
// a collider below it) on to the methods the scene binds, with the amount. For a target whose
// health is kept by a component that does not answer "Damage" itself: the scene decides what
// hurts it and where the damage goes.
//
// Scene data:
//   - type: DamageRelay
//     onDamage: [{target: "@chopper:HelicopterHealthScript", method: ApplyDamadge}]
#include "platform/core/component.h"
#include "platform/ui/binding.h"

namespace platform {

class DamageRelay final : public Behaviour {
 public:
  ui::Event<float> onDamage;

  void Damage(float amount);
  static void describe(Describe<DamageRelay>& d);
};

}  // namespace platform
