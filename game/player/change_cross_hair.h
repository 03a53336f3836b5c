#pragma once
// Tints the on-foot crosshair red while a character (layer 13) is the first thing straight ahead
// of the view, up to `DetectorLength`, and white otherwise.
//
// Scene data:
//   - {type: ChangeCrossHair, fpsPlayer: "@player:ShooterPlayer", myCamera: "@view:Camera"}
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics_types.h"

namespace platform {
class Camera;
class ShooterPlayer;
}  // namespace platform

namespace game {

class ChangeCrossHair final : public platform::Behaviour {
 public:
  platform::Ref<platform::ShooterPlayer> fpsPlayer;
  float DetectorLength = 20000;
  bool isEnemyDetected = false;
  platform::RaycastHit raycastHit;
  platform::Ref<platform::Camera> myCamera;

  void update() override;
  static void describe(platform::Describe<ChangeCrossHair>& d);
};

}  // namespace game
