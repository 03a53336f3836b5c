#include "platform/packages/shooter/damage_message.h"

#include "platform/core/game_object.h"

namespace platform {
namespace {
const DamageContext* delivering = nullptr;
}

void DamageMessage::send(GameObject& target, float amount, GameObject* attacker, bool melee, const vec3& point) {
  DamageContext ctx{amount, attacker, melee, point};
  const DamageContext* outer = delivering;
  delivering = &ctx;
  // A receiver may damage something else in turn (a barrel that blows up); restore the outer one.
  struct Restore {
    const DamageContext* outer;
    ~Restore() { delivering = outer; }
  } restore{outer};
  target.sendMessageUpwards("Damage", amount);
}

const DamageContext* DamageMessage::current() { return delivering; }

}  // namespace platform
