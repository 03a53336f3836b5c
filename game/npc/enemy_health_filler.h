#pragma once
// The floating health bar over an enemy of the tactical AI: its fill is scaled on x to the share
// of the starting health left, and the bar turns to face the main camera.
//
// Scene data:
//   - {type: EnemyHealthFiller, healthFillHUD: "@bar/fill"}
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class EnemyHealthFiller final : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> healthFillHUD;
  float starting_HP = 0;
  float current_Hp = 0;

  // Sent by the tactical health after every hit that lowered it.
  void DamageHealthBar();

  void start() override;
  void update() override;
  static void describe(platform::Describe<EnemyHealthFiller>& d);
};

}  // namespace game
