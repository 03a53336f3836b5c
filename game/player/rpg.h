#pragma once
// The rocket launcher: no ray; a shot sends the rocket on the launcher off as a flying rocket
// (which does the damage through its blast) and a reload puts a new one on.
//
// Scene data: as genericShooter (no ray caster, spread, damage, range or force), plus
//     rocket: "@rpg_rocket"                 # the model on the launcher
//     projectile: "template:rocket"
//     projectilePos: "@rpg_launch"
#include "game/player/generic_shooter.h"

namespace game {

class RPG final : public genericShooter {
 public:
  platform::Ref<platform::Transform> rocket;
  platform::Asset<platform::Template> projectile;
  platform::Ref<platform::Transform> projectilePos;
  int ammoToReload = 0;

  void fire() override;
  static void describe(platform::Describe<RPG>& d);

 protected:
  platform::Routine reloadSequence(float length) override;
};

}  // namespace game
