#pragma once
// The health of a tactically driven character. Hits arrive as the "Damage" message (from shots,
// blasts and the character's HitBoxes) or through applyDamage. After it is shown, and after each
// hit when `hitInvincibleTime` is above 0, the character is invincible for a while and takes no
// damage. At zero health it dies once: the death listeners run, the object hears
// "SetBlinkingDeath" and "SpawnPickup", and the object is destroyed after its TacticalAgent's
// `bodyDestroyTime` (kept when there is no agent).
//
// Messages it sends to its own object (no receiver needed): "DamageHealthBar" after every hit
// that lowers the health, "SetShader" (bool) false when an invincible phase starts and true when
// it ends, "SetBlinkingDeath" and "SpawnPickup" at death.
//
// Scene data:
//   - type: TacticalHealth
//     health: 100
//     spawnInvincibleTime: 2   # seconds of game time after being shown
//     hitInvincibleTime: 0     # seconds after each hit
#include <functional>
#include <vector>

#include "platform/core/component.h"

namespace platform {

class TacticalHealth final : public Behaviour {
 public:
  float health = 100.0f;
  float spawnInvincibleTime = 0.0f;
  float hitInvincibleTime = 0.0f;
  // State, for reading: inside an invincible phase; dead; the last blast came from the player.
  bool invincible = false;
  bool dead = false;
  bool playerFiredGrenade = false;

  // Lowers the health unless dead or invincible; returns the damage taken.
  float applyDamage(float amount);
  // A hit box's hit: `amount` × `multiplier`, and the plain "Damage" of the same message that
  // reaches this object afterwards is not counted again.
  float applyPartDamage(float amount, float multiplier);
  bool isInvincible() const;
  bool isDead() const { return dead; }
  // Runs once, at death, in the order added.
  void addDeathListener(std::function<void(TacticalHealth&)> listener);

  // Message "Damage" (float).
  void Damage(float amount);
  // Message "HasPlayerFiredGrenade" (bool).
  void HasPlayerFiredGrenade(bool byPlayer) { playerFiredGrenade = byPlayer; }

  void onEnable() override;
  void update() override;

  static void describe(Describe<TacticalHealth>& d);

 private:
  void startInvincible(float seconds);
  void die();

  std::vector<std::function<void(TacticalHealth&)>> deathListeners_;
  double invincibleUntil_ = 0;
  // The hit box relay of this frame, so the same message arriving here is not counted twice.
  uint64_t relayFrame_ = ~uint64_t{0};
  float relayAmount_ = 0;
};

}  // namespace platform
