#include "game/player/module.h"

#include "game/player/arrow_look_script.h"
#include "game/player/camera_manager.h"
#include "game/player/change_cross_hair.h"
#include "game/player/input_control.h"
#include "game/player/invincibility_cloak.h"
#include "game/player/player_shot_noise.h"
#include "game/player/set_player_health.h"
#include "game/player/smooth_look_at.h"
#include "platform/core/reflection.h"

namespace game::player {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::registerType<InputControl>("InputControl");
  platform::registerType<ChangeCrossHair>("ChangeCrossHair");
  platform::registerType<SetPlayerHealth>("SetPlayerHealth");
  platform::registerType<InvincibilityCloak>("InvincibilityCloak");
  platform::registerType<smoothLookAt>("smoothLookAt");
  platform::registerType<ArrowLookScript>("ArrowLookScript");
  platform::registerType<CameraState>("CameraState");
  platform::registerType<CameraManager>("CameraManager");
  platform::registerType<PlayerShotNoise>("PlayerShotNoise");
}

}  // namespace game::player
