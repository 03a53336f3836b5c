#pragma once
// What an armed character's brain pulls the trigger with. The game's attack component derives
// from it (next to Behaviour) on the character's object; the brain finds it there and calls
// Fire at its decision rate while it has its target in sight, in range and in front of it.
namespace platform {

class AttackHandler {
 public:
  virtual ~AttackHandler() = default;
  // Starts (or carries on) an attack on the brain's target at its last seen position.
  virtual void Fire() = 0;
};

}  // namespace platform
