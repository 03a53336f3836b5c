#pragma once
// Fills the player's input snapshot from the input layer's named buttons and axes (keys, mouse,
// gamepad, the on-screen controls), for scenes without the game's own input mapping: the firing
// ground and tests. Put it before the player's other components on the same object, so the
// snapshot is filled before they read it.
//
// Movement is "Horizontal"/"Vertical" (keys) plus the on-screen stick "Joystick Move X/Y" with a
// radial dead zone; look is "Mouse X"/"Mouse Y" plus the stick "Joystick Look X/Y".
//
// Scene data:
//   - type: ShooterInputFiller
//     lockCursor: true   # hold the cursor in the window while the player is shown
#include "platform/core/component.h"

namespace platform {

class ShooterInputFiller final : public Behaviour {
 public:
  bool lockCursor = true;

  void onEnable() override;
  void onDisable() override;
  void update() override;
  static void describe(Describe<ShooterInputFiller>& d);
};

}  // namespace platform
