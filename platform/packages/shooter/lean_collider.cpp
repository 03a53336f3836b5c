/*
 * Puts its object on the lean layer and hands damage given to it directly on to the player;
 * without a player the damage is dropped.
 */
#include "platform/packages/shooter/lean_collider.h"

#include "platform/core/game_object.h"
#include "platform/packages/shooter/shooter_layers.h"
#include "platform/packages/shooter/shooter_player.h"

namespace platform {

void LeanCollider::awake() {
  gameObject().setLayer(kLeanColliderLayer);
  // A player bound in the scene takes precedence over the search.
  if (!player) player = gameObject().getComponentInParent<ShooterPlayer>(true);
}

void LeanCollider::damage(float amount) {
  if (!player) return;
  player->damage(amount, nullptr, false);
}

void LeanCollider::describe(Describe<LeanCollider>& d) {
  d.field("player", &LeanCollider::player);
}

}  // namespace platform
