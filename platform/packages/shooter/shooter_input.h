#pragma once
// The per-frame input snapshot the on-foot player reads: flags and axes only, never the devices.
// The game's input mapping fills it every frame; ShooterInputFiller fills it from the named
// buttons and axes where the game does not (the firing ground, tests).
#include "platform/core/math.h"

namespace platform {

struct ShooterInput {
  bool fireHold = false, firePress = false, reloadPress = false, fireModePress = false;
  bool jumpHold = false, jumpPress = false;
  bool crouchHold = false, proneHold = false, sprintHold = false;
  bool zoomHold = false, zoomPress = false;
  bool leanLeftHold = false, leanRightHold = false;
  bool useHold = false, usePress = false, usePressUp = false;
  bool toggleCameraHold = false, toggleCameraDown = false;
  bool grenadeHold = false, deadzonePress = false, meleePress = false, flashlightPress = false;
  bool holsterPress = false, dropPress = false, bulletTimePress = false;
  bool moveHold = false, movePress = false, throwHold = false;
  bool helpPress = false, menuPress = false, pausePress = false;
  bool selectNextPress = false, selectPrevPress = false, selectGrenPress = false;
  bool selectWeap1Press = false, selectWeap2Press = false, selectWeap3Press = false, selectWeap4Press = false,
       selectWeap5Press = false, selectWeap6Press = false, selectWeap7Press = false, selectWeap8Press = false,
       selectWeap9Press = false, selectWeap0Press = false;
  float mouseWheel = 0;
  bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
  float moveXButton = 0, moveYButton = 0;
  float deadzone = 0.2f;
  vec2 moveInput{0}, lookInput{0};
  float moveX = 0, moveY = 0;  // final movement, each in [-1, 1]
  float lookX = 0, lookY = 0;  // final look
  bool xboxDpadLeftHold = false, xboxDpadRightHold = false, xboxDpadUpHold = false, xboxDpadDownHold = false;
  bool xboxDpadLeftPress = false, xboxDpadRightPress = false, xboxDpadUpPress = false, xboxDpadDownPress = false;
  // One-frame requests for the companion ally; the player hands them on and clears them.
  bool attackdogAi = false, stopdogAi = false;

  // "Select Weapon n" pressed this frame: 1 … 9, 10 for "Select Weapon 0"; 0 when none.
  int selectedWeaponKey() const;
};

}  // namespace platform
