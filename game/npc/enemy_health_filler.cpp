/*
 * Remembers the health an enemy starts with, then rescales the fill from the health left each time
 * DamageHealthBar is called. Start must have run before the first such call, because the share is
 * measured against the health it recorded. Separately, each update turns the fill's parent toward
 * the main camera.
 */
#include "game/npc/enemy_health_filler.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/tactical/tactical_health.h"
#include "platform/render/camera.h"

using namespace platform;

namespace game {

void EnemyHealthFiller::start() {
  if (auto* health = getComponent<TacticalHealth>()) starting_HP = health->health;
}

void EnemyHealthFiller::DamageHealthBar() {
  if (!healthFillHUD) return;
  auto* health = getComponent<TacticalHealth>();
  current_Hp = health ? health->health : 0;
  // Starting at 150 with 45 left gives 0.3; overkill clamps to 0, and a start of zero empties the
  // bar instead of dividing by zero.
  float share = starting_HP > 0 ? std::clamp(current_Hp / starting_HP, 0.0f, 1.0f) : 0.0f;
  healthFillHUD->setLocalScale({share, 1, 1});
}

void EnemyHealthFiller::update() {
  if (!healthFillHUD) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  if (Transform* bar = healthFillHUD->parent()) bar->lookAt(camera->transform().position());
}

void EnemyHealthFiller::describe(Describe<EnemyHealthFiller>& d) {
  d.field("healthFillHUD", &EnemyHealthFiller::healthFillHUD)
      .field("starting_HP", &EnemyHealthFiller::starting_HP)
      .field("current_Hp", &EnemyHealthFiller::current_Hp)
      .method("DamageHealthBar", &EnemyHealthFiller::DamageHealthBar);
}

}  // namespace game
