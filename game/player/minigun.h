#pragma once
// A firearm with spinning barrels: holding the trigger aims and spins them up, and rounds leave
// only once the spin has passed 500. The barrel motor's pitch follows the spin.
//
// Scene data: as genericShooter, plus
//     servoAudioSource: "@minigun_motor:AudioSource"
//     servosound: "clip:engine_loop"
//     barrels: "@minigun_barrels"
//     barrelrotatedirection: [0, 0, 1]
#include "game/player/generic_shooter.h"

namespace game {

class minigun final : public genericShooter {
 public:
  platform::Ref<platform::AudioSource> servoAudioSource;
  platform::Asset<platform::AudioClip> servosound;
  platform::Ref<platform::Transform> barrels;
  platform::vec3 barrelrotatedirection{0, 0, 1};
  float barrelsrotatespeed = 0;
  float wantedspeed = 0;
  float wantedpitch = 0;
  float pitchspeed = 0.3f;
  bool canfire2 = true;
  int ammoToReload = 0;
  float nextshot = 0;
  float shotinterval = 0;
  float smoothdamping = 0;

  void fire() override;
  static void describe(platform::Describe<minigun>& d);

 protected:
  bool aimHeld() const override;
  bool mayStartAction() const override { return canfire && canfire2; }
  void afterFrame() override;
};

}  // namespace game
