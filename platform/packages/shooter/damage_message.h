#pragma once
// Hits reach what they strike as the named message "Damage" with the amount (a float), sent to
// the struck collider's object and upwards, so any component that describes "Damage" takes it.
// Who dealt it, whether it was a melee blow and where it landed are readable from inside that
// call through DamageMessage::current(); outside a delivery it is null.
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {

class GameObject;

struct DamageContext {
  float amount = 0;
  GameObject* attacker = nullptr;
  bool melee = false;
  vec3 point{0};
};

class DamageMessage {
 public:
  static void send(GameObject& target, float amount, GameObject* attacker, bool melee, const vec3& point);
  static const DamageContext* current();
};

}  // namespace platform
