#pragma once
// A firearm whose visible belt shows the magazine: eight cartridges, hidden one by one as the
// last eight rounds go. Its kick jumps both ways, and a short reload serves a nearly empty gun.
//
// Scene data: as genericShooter, plus
//     reload2Sound: "clip:..."
//     reload2Anim: reload_short
//     bullet1 … bullet8: "@mg_round_1" …
#include "game/player/generic_shooter.h"

namespace game {

class machinegun final : public genericShooter {
 public:
  platform::Asset<platform::AudioClip> reload2Sound;
  std::string reload2Anim = "reload2";
  platform::Ref<platform::Transform> bullet1, bullet2, bullet3, bullet4, bullet5, bullet6, bullet7, bullet8;
  platform::Ref<platform::Transform> nextbullet;
  float smoothdamping = 0;

  void fire() override;
  void reload() override;
  static void describe(platform::Describe<machinegun>& d);

 protected:
  void afterFrame() override;
};

}  // namespace game
