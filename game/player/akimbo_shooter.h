#pragma once
// Twin guns on one magazine: shots alternate between the left and the right gun, each with its own
// muzzle, smoke, sound, fire clip and case ejector.
//
// Scene data: as genericShooter, plus
//     fireAudioSource1/2: "@left_gun:AudioSource" / "@right_gun:AudioSource"
//     fireAnim1/2: fire_left / fire_right
//     shellPos1/2, muzzle1/2, muzzlesmoke1/2: "@..."
#include "game/player/generic_shooter.h"

namespace game {

class akimboShooter final : public genericShooter {
 public:
  platform::Ref<platform::AudioSource> fireAudioSource1, fireAudioSource2;
  std::string fireAnim1 = "fire_left", fireAnim2 = "fire_right";
  platform::Ref<platform::Transform> shellPos1, shellPos2, muzzle1, muzzle2, muzzlesmoke1, muzzlesmoke2;
  bool fireleft = true;

  void fire() override;
  static void describe(platform::Describe<akimboShooter>& d);
};

}  // namespace game
