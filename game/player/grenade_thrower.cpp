/*
 * Turns the player's grenade button into thrown projectiles, limited by a count and a minimum
 * interval. Each frame update looks for the start of a press and calls ThrowGrenade, which is also
 * registered as a method and so checks stock and timing itself. Enabling the component refills the
 * count.
 */
#include "game/player/grenade_thrower.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"

using namespace platform;

namespace game {

void GrenadeThrower::onEnable() {
  left_ = grenades;
  wasHeld_ = false;
  nextThrowAt_ = 0;
  showCount();
}

void GrenadeThrower::showCount() {
  if (countText) countText->setText(std::to_string(left_));
}

void GrenadeThrower::update() {
  auto* player = getComponent<ShooterPlayer>();
  const bool held = player && player->input.grenadeHold;
  const bool pressed = held && !wasHeld_;
  // Stored before the early return, so a press made while dead or paused is used up, and a button
  // still held afterwards throws nothing.
  wasHeld_ = held;
  if (!pressed || player->isDead() || Time::timeScale() <= 0) return;
  ThrowGrenade();
}

bool GrenadeThrower::ThrowGrenade() {
  if (left_ <= 0 || !projectile || Time::time() < nextThrowAt_) return false;
  Transform* hand = from ? from.get() : &transform();
  const vec3 forward = hand->forward();
  GameObject* g = instantiate(*projectile, hand->position() + forward * 0.6f, hand->rotation());
  // A failed spawn costs neither a grenade nor the wait.
  if (!g) return false;
  // A level view with speed 14 and lift 4 gives 14 forward and 4 up.
  if (auto* body = g->getComponent<Rigidbody>()) body->setVelocity(forward * throwSpeed + vec3(0, lift, 0));
  --left_;
  nextThrowAt_ = Time::time() + throwInterval;
  showCount();
  return true;
}

void GrenadeThrower::describe(Describe<GrenadeThrower>& d) {
  d.field("projectile", &GrenadeThrower::projectile)
      .field("from", &GrenadeThrower::from)
      .field("countText", &GrenadeThrower::countText)
      .field("grenades", &GrenadeThrower::grenades)
      .field("throwSpeed", &GrenadeThrower::throwSpeed)
      .field("lift", &GrenadeThrower::lift)
      .field("throwInterval", &GrenadeThrower::throwInterval)
      .method("ThrowGrenade", &GrenadeThrower::ThrowGrenade);
}

}  // namespace game
