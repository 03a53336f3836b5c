#pragma once
// The touch controls (and keyboard, mouse and gamepad, which fill the same named buttons and
// axes) turned into the on-foot character's input snapshot, once a frame. Each time it is shown
// the character first runs forward at a sprint for 1 s and walks on for 0.15 s (real time),
// whatever the player touches; then it reads the controls. Its fields are the snapshot's, copied
// to the character (ShooterPlayer::input) every frame, so it must come before the character's
// own components on the object.
//
// Scene data:
//   - {type: InputControl, deadzone: 0.2}
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/packages/shooter/shooter_input.h"

namespace platform {
class ShooterPlayer;
}

namespace game {

class InputControl final : public platform::Behaviour, public platform::ShooterInput {
 public:
  platform::Ref<platform::ShooterPlayer> FPSPlayerComponent;
  // The d-pad direction has been reported as pressed already.
  bool xbdpLstate = false, xbdpRstate = false, xbdpUstate = false, xbdpDstate = false;

  bool inputRetrieving() const { return isInputRetrieving; }
  // The squared look response, scaled by the frame time against 1/60 s.
  static float accelerate(float x);
  // The radial dead zone: 0 inside, rising from 0 just outside it to 1 at full deflection.
  static platform::vec2 applyDeadzone(platform::vec2 v, float zone);

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  static void describe(platform::Describe<InputControl>& d);

 private:
  platform::Routine startUp();
  void read();
  bool isInputRetrieving = false;
};

}  // namespace game
