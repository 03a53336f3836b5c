/*
 * Each frame this copies named buttons and axes into the input snapshot of the player on the same
 * object, and does nothing if there is none. Sticks pass through a dead zone first, then are added
 * to the keys for movement and to the mouse for look. The cursor lock follows the component being
 * enabled and disabled.
 */
#include "platform/packages/shooter/shooter_input_filler.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/packages/shooter/shooter_player.h"

namespace platform {
namespace {
// Rescales the length so output starts from 0 at the zone's edge instead of jumping. With zone
// 0.2, a length of 0.6 gives 0.4 / 0.8 = 0.5, and a corner push of 1.41 is capped at 1. The zone
// must stay below 1, or the divisor reaches zero; the second length test avoids 0 / 0 when the
// zone is 0.
vec2 deadZone(vec2 v, float zone) {
  float len = glm::length(v);
  if (len < zone || len <= 0) return vec2{0};
  return v / len * std::min(1.0f, (len - zone) / (1 - zone));
}
}  // namespace

void ShooterInputFiller::onEnable() {
  if (lockCursor) Input::setCursorLocked(true);
}
void ShooterInputFiller::onDisable() {
  if (lockCursor) Input::setCursorLocked(false);
}

void ShooterInputFiller::update() {
  ShooterPlayer* player = gameObject().getComponent<ShooterPlayer>();
  if (!player) return;
  // Written in place: fields not assigned below, such as deadzone, keep the values they had.
  ShooterInput& in = player->input;
  auto held = [](const char* n) { return Input::getButton(n); };
  auto pressed = [](const char* n) { return Input::getButtonDown(n); };
  // A trigger counts as held past 0.1; during a restart the hold reads as released.
  in.fireHold = !player->restarting && (Input::getAxisRaw("Xbox R Trigger") > 0.1f || held("Fire"));
  in.firePress = pressed("Fire");
  in.reloadPress = pressed("Reload");
  in.jumpHold = held("Jump");
  in.jumpPress = pressed("Jump");
  in.crouchHold = held("Crouch");
  in.proneHold = held("Prone");
  in.sprintHold = held("Sprint");
  in.zoomHold = Input::getAxisRaw("Xbox L Trigger") > 0.1f || held("Zoom");
  in.zoomPress = pressed("Zoom");
  in.leanLeftHold = held("Lean Left");
  in.leanRightHold = held("Lean Right");
  in.meleePress = pressed("Melee Attack");
  in.bulletTimePress = pressed("Bullet Time");
  in.selectNextPress = pressed("Select Next Weapon");
  in.selectPrevPress = pressed("Select Previous Weapon");
  in.selectWeap1Press = pressed("Select Weapon 1");
  in.selectWeap2Press = pressed("Select Weapon 2");
  in.selectWeap3Press = pressed("Select Weapon 3");
  in.selectWeap4Press = pressed("Select Weapon 4");
  in.selectWeap5Press = pressed("Select Weapon 5");
  in.selectWeap6Press = pressed("Select Weapon 6");
  in.selectWeap7Press = pressed("Select Weapon 7");
  in.selectWeap8Press = pressed("Select Weapon 8");
  in.selectWeap9Press = pressed("Select Weapon 9");
  in.selectWeap0Press = pressed("Select Weapon 0");
  in.pausePress = pressed("Pause");
  in.mouseWheel = Input::getAxis("Mouse Scroll Wheel");
  in.moveXButton = Input::getAxis("Horizontal");
  in.moveYButton = Input::getAxis("Vertical");
  in.moveInput = deadZone({Input::getAxis("Joystick Move X"), Input::getAxis("Joystick Move Y")}, in.deadzone);
  in.lookInput = deadZone({Input::getAxis("Joystick Look X"), Input::getAxis("Joystick Look Y")}, in.deadzone);
  // Keys and stick together can exceed the range: 1 + 0.5 is cut to 1.
  in.moveX = std::clamp(in.moveXButton + in.moveInput.x, -1.0f, 1.0f);
  in.moveY = std::clamp(in.moveYButton + in.moveInput.y, -1.0f, 1.0f);
  // Look is left unclamped, so a fast mouse move keeps its full size.
  in.lookX = Input::getAxisRaw("Mouse X") + in.lookInput.x;
  in.lookY = Input::getAxisRaw("Mouse Y") + in.lookInput.y;
}

void ShooterInputFiller::describe(Describe<ShooterInputFiller>& d) { d.field("lockCursor", &ShooterInputFiller::lockCursor); }

}  // namespace platform
