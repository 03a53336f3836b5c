#pragma once
// The player's head while leaning: a collider on layer 20 that enemies can shoot. It sits under
// the player's object, so a "Damage" message sent to it rises to the player by itself; damage()
// is the direct form for code that holds the lean collider.
//
// Scene data:
//   - type: LeanCollider
//     player: "@player:ShooterPlayer"   # default: the nearest one above this object
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class ShooterPlayer;

class LeanCollider final : public Behaviour {
 public:
  Ref<ShooterPlayer> player;

  void damage(float amount);
  void awake() override;
  static void describe(Describe<LeanCollider>& d);
};

}  // namespace platform
