#pragma once
// Turns the on-foot character's body about the vertical axis from the look input ("Mouse X"),
// with a kick that pushes the view and settles back, and faces the ladder while climbing.
//
// Scene data (all optional):
//   - type: playerrotate
//     minimumX: -360
//     maximumX: 360
//     aimSens: 0.1          # degrees per look unit while "Aim" is held
//     normalSens: 6
//     offsetX: 0            # kick per frame; with maxKickback 0 the kick never builds up
//     resetSpeed: 12
//     resetDelay: 0
//     maxKickback: 0
//     smoothFactor: 0.2
//     lockPointer: false    # keep the pointer captured for mouse look (the desktop); see below
//
// The touch game lets go of the pointer every frame. With lockPointer the pointer stays captured
// instead, so a mouse can turn the body for ever rather than stopping at the window's edge; Escape
// (`stop`) still frees and shows it.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace game {

class playerrotate final : public platform::Behaviour {
 public:
  float sensitivityX = 6;
  float minimumX = -360;
  float maximumX = 360;
  float rotationX = 0;
  float aimSens = 0.1f;
  float normalSens = 6;
  bool climbing = false;
  bool stop = false;
  float offsetX = 0;
  float totalOffsetX = 0;
  float resetSpeed = 12;
  float resetDelay = 0;
  float maxKickback = 0;
  float smoothFactor = 0.2f;
  platform::quat tRotation{1, 0, 0, 0};
  platform::vec3 ladderforward{0, 0, 1};
  platform::quat originalRotation{1, 0, 0, 0};
  platform::quat ladderrotation{1, 0, 0, 0};
  bool lockPointer = false;

  void start() override;
  void update() override;
  void onDestroy() override;
  static void describe(platform::Describe<playerrotate>& d);
};

// The step both aim components share: a < -360 gains 360, then a > 360 loses 360, then it is
// held to [min, max].
float clampAngle(float a, float min, float max);
// How far the node eases towards its wanted rotation this frame: k × dt × 25 / smoothFactor with
// k = clamp(totalOffset × smoothFactor, 1, smoothFactor) tested low bound first, so k is 1
// whenever totalOffset × smoothFactor is below 1.
float aimEasing(float totalOffset, float smoothFactor, float dt);
// Frees the pointer, or keeps it captured (lock) unless `stop`; shows it when `stop`.
void placePointer(bool lock, bool stop);

}  // namespace game
