/*
 * Keeps a character's health, its invincible phases and its single death. Hits come in through
 * Damage or applyPartDamage and meet in applyDamage, which either starts a new invincible phase or
 * calls die. update ends a phase once game time passes invincibleUntil_.
 */
#include "platform/packages/tactical/tactical_health.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/packages/tactical/tactical_agent.h"

namespace platform {

// The time is checked too, so protection ends on time even if update has not yet cleared the flag.
bool TacticalHealth::isInvincible() const { return invincible && Time::time() < invincibleUntil_; }

void TacticalHealth::startInvincible(float seconds) {
  // Written as a negation so that NaN is refused as well.
  if (!(seconds > 0)) return;
  double until = Time::time() + seconds;
  // A phase is only ever lengthened: with one running until 12 s, a 0.5 s phase asked for at 11 s
  // changes nothing.
  if (invincible && until <= invincibleUntil_) return;
  invincibleUntil_ = until;
  if (!invincible) {
    invincible = true;
    gameObject().sendMessage("SetShader", false);
  }
}

void TacticalHealth::onEnable() {
  if (!dead) startInvincible(spawnInvincibleTime);
}

void TacticalHealth::update() {
  if (invincible && Time::time() >= invincibleUntil_) {
    invincible = false;
    gameObject().sendMessage("SetShader", true);
  }
}

float TacticalHealth::applyDamage(float amount) {
  if (dead || !(amount > 0) || isInvincible()) return 0;
  // Caps the result at what was left: a hit of 50 on 30 health returns 30.
  float taken = std::min(amount, health);
  health -= amount;
  if (health <= 0) health = 0;
  gameObject().sendMessage("DamageHealthBar");
  if (health <= 0) {
    die();
  } else {
    startInvincible(hitInvincibleTime);
  }
  return taken;
}

float TacticalHealth::applyPartDamage(float amount, float multiplier) {
  // Noted before the hit is applied, so a hit refused during invincibility is still recognised
  // when its message arrives here.
  relayFrame_ = Time::frameCount();
  relayAmount_ = amount;
  return applyDamage(amount * multiplier);
}

void TacticalHealth::Damage(float amount) {
  // A hit of 20 on a part with factor 2.5 takes 50; the same message then arrives as 20 in that
  // frame and is skipped. Clearing the note lets a second hit of 20 count.
  if (relayFrame_ == Time::frameCount() && relayAmount_ == amount) {
    relayFrame_ = ~uint64_t{0};
    return;
  }
  applyDamage(amount);
}

void TacticalHealth::addDeathListener(std::function<void(TacticalHealth&)> listener) {
  deathListeners_.push_back(std::move(listener));
}

void TacticalHealth::die() {
  // Set before the listeners run, so damage they deal to this character returns 0 and cannot start
  // a second death.
  dead = true;
  invincible = false;
  Ref<GameObject> self(&gameObject());
  // Works on a copy because a listener may add another, and checks `self` each time because one
  // may destroy the object.
  auto listeners = deathListeners_;
  for (auto& l : listeners)
    if (self) l(*this);
  if (!self) return;
  gameObject().sendMessage("SetBlinkingDeath");
  gameObject().sendMessage("SpawnPickup");
  // A negative bodyDestroyTime keeps the body.
  if (auto* agent = gameObject().getComponent<TacticalAgent>(); agent && agent->bodyDestroyTime >= 0)
    destroy(&gameObject(), agent->bodyDestroyTime);
}

void TacticalHealth::describe(Describe<TacticalHealth>& d) {
  d.field("health", &TacticalHealth::health)
      .field("spawnInvincibleTime", &TacticalHealth::spawnInvincibleTime)
      .field("hitInvincibleTime", &TacticalHealth::hitInvincibleTime)
      .field("invincible", &TacticalHealth::invincible)
      .field("dead", &TacticalHealth::dead)
      .field("playerFiredGrenade", &TacticalHealth::playerFiredGrenade)
      .method("Damage", &TacticalHealth::Damage)
      .method("HasPlayerFiredGrenade", &TacticalHealth::HasPlayerFiredGrenade);
}

}  // namespace platform
