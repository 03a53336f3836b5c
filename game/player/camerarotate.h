#pragma once
// Tilts the on-foot character's camera from the look input ("Mouse Y"), within minimumY and
// maximumY, with an upward kick that settles back and a slow idle sway while not aiming. The twin
// of playerrotate for the vertical axis; it only ever changes the node's pitch.
//
// Scene data (all optional):
//   - type: camerarotate
//     minimumY: -70
//     maximumY: 70
//     aimSens: 0.1
//     normalSens: 6
//     offsetY: 0
//     resetSpeed: 12
//     resetDelay: 0
//     maxKickback: 0
//     smoothFactor: 0.2
//     lockPointer: false    # as playerrotate's
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class camerarotate final : public platform::Behaviour {
 public:
  float sensitivityY = 6;
  float minimumY = -70;
  float maximumY = 70;
  float rotationY = 0;
  float aimSens = 0.1f;
  float normalSens = 6;
  bool stop = false;
  float offsetY = 0;
  float totalOffsetY = 0;
  float resetSpeed = 12;
  float resetDelay = 0;
  float maxKickback = 0;
  float smoothFactor = 0.2f;
  platform::quat tRotation{1, 0, 0, 0};
  platform::quat originalRotation{1, 0, 0, 0};
  float idleSway = 0.01f;
  bool lockPointer = false;

  void start() override;
  void update() override;
  static void describe(platform::Describe<camerarotate>& d);
};

}  // namespace game
