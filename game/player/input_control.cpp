/*
 * Gathers buttons, sticks, mouse and d-pad into one input snapshot and hands it to the character.
 * onEnable fills in a scripted run and starts startUp, which ends that run in steps and then sets
 * isInputRetrieving. Until then update skips read, yet it still copies the snapshot each frame,
 * which is how the scripted values reach the character. Afterwards read rewrites the fields before
 * each copy.
 */
#include "game/player/input_control.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/packages/shooter/shooter_player.h"

using namespace platform;

namespace game {
namespace {

// One d-pad axis: a direction held reports its press on the first frame only.
void dpad(float value, bool& posHold, bool& posPress, bool& posState, bool& negHold, bool& negPress, bool& negState) {
  // The press flag is taken from the old state before that state is set, so readings of 1, 1, 0, 1
  // give press, none, none, press. Each direction also clears the other's state, so a straight
  // flip from right to left reports a left press at once.
  if (value > 0) {
    posHold = true;
    negHold = false;
    negState = false;
    posPress = !posState;
    posState = true;
    negPress = false;
  } else if (value < 0) {
    negHold = true;
    posHold = false;
    posState = false;
    negPress = !negState;
    negState = true;
    posPress = false;
  } else {
    posHold = negHold = posPress = negPress = posState = negState = false;
  }
}

}  // namespace

// Multiplying by the absolute value keeps the sign: at a smoothed frame time of 1/60 s, 0.5 gives
// 0.25 and -0.5 gives -0.25.
float InputControl::accelerate(float x) { return x * std::fabs(x) * Time::smoothDeltaTime() * 60; }

vec2 InputControl::applyDeadzone(vec2 v, float zone) {
  float len = glm::length(v);
  // The second test matters when the zone is 0: a centred stick would otherwise divide by zero
  // below.
  if (len < zone || len <= 0) return vec2{0};
  // Keeps the direction and rescales the length: 0.6 with a zone of 0.2 becomes 0.4 / 0.8 = 0.5,
  // so there is no jump at the zone's edge.
  return v / len * ((len - zone) / (1 - zone));
}

void InputControl::start() {
  // A character set in the scene data wins; the one on this object is only the fallback.
  if (!FPSPlayerComponent) FPSPlayerComponent = getComponent<ShooterPlayer>();
}

void InputControl::onEnable() {
  // The opening run is written straight into the snapshot. It survives only while
  // isInputRetrieving is false, because read overwrites both fields.
  sprintHold = true;
  moveY = 1;
  isInputRetrieving = false;
  startRoutine(startUp());
}

void InputControl::onDisable() { isInputRetrieving = false; }

Routine InputControl::startUp() {
  co_await realSeconds(1);
  sprintHold = false;
  co_await realSeconds(0.15);
  moveY = 0;
  // Set last, so the controls cannot cut the scripted movement short.
  isInputRetrieving = true;
}

void InputControl::update() {
  if (isInputRetrieving) read();
  // The cast picks out the ShooterInput base, so the whole snapshot is copied, without this
  // component's own state. It runs after read, so a press reaches the character in the frame it
  // was read.
  if (FPSPlayerComponent) FPSPlayerComponent->input = static_cast<const ShooterInput&>(*this);
}

void InputControl::read() {
  if (!FPSPlayerComponent || FPSPlayerComponent->restarting) {
    // Only the trigger is released here; the other fields keep their last values.
    fireHold = false;
    return;
  }
  auto held = [](const char* n) { return Input::getButton(n); };
  auto pressed = [](const char* n) { return Input::getButtonDown(n); };

  leftHold = held("Left");
  rightHold = held("Right");
  forwardHold = held("Forward");
  backHold = held("Back");
  // Opposite keys held together cancel to 0 instead of one of them winning.
  moveXButton = leftHold && !rightHold ? -1.0f : rightHold && !leftHold ? 1.0f : 0.0f;
  moveYButton = forwardHold && !backHold ? 1.0f : backHold && !forwardHold ? -1.0f : 0.0f;

  // The on-screen stick, and the same axes as the keyboard's movement keys and a gamepad's left
  // stick write them ("Horizontal", "Vertical"), so every device moves the character.
  auto axisPair = [](const char* stick, const char* device) {
    // The sum is clamped so that two devices pushed the same way count as one full deflection.
    return std::clamp(Input::getAxis(stick) + Input::getAxis(device), -1.0f, 1.0f);
  };
  moveInput = applyDeadzone({axisPair("Joystick Move X", "Horizontal"), axisPair("Joystick Move Y", "Vertical")}, deadzone);
  // The dead zone acts on the already squared look values: at 1/60 s a deflection of 0.4 becomes
  // 0.16, which a zone of 0.2 still swallows.
  lookInput = applyDeadzone({accelerate(Input::getAxis("Joystick Look X")), accelerate(Input::getAxis("Joystick Look Y"))},
                            deadzone);
  // The clamp is needed even without keys: a stick at (1, 1) has length 1.41, and a zone of 0.2
  // rescales it to about 1.07 on each axis.
  moveX = std::clamp(moveXButton + moveInput.x, -1.0f, 1.0f);
  moveY = std::clamp(moveYButton + moveInput.y, -1.0f, 1.0f);
  // Mouse movement is added raw, so neither the squared response nor the dead zone touches it.
  lookX = Input::getAxisRaw("Mouse X") + lookInput.x;
  lookY = Input::getAxisRaw("Mouse Y") + lookInput.y;

  fireHold = Input::getAxisRaw("Xbox R Trigger") > 0.1f || held("Fire");
  zoomHold = Input::getAxisRaw("Xbox L Trigger") > 0.1f || held("Zoom");

  // The positive direction's flags go first: right here, up in the next call.
  dpad(Input::getAxisRaw("Xbox Dpad X"), xboxDpadRightHold, xboxDpadRightPress, xbdpRstate, xboxDpadLeftHold,
       xboxDpadLeftPress, xbdpLstate);
  dpad(Input::getAxisRaw("Xbox Dpad Y"), xboxDpadUpHold, xboxDpadUpPress, xbdpUstate, xboxDpadDownHold,
       xboxDpadDownPress, xbdpDstate);

  firePress = pressed("Fire");
  reloadPress = pressed("Reload");
  fireModePress = pressed("Fire Mode");
  jumpHold = held("Jump");
  jumpPress = pressed("Jump");
  crouchHold = held("Crouch");
  proneHold = held("Prone");
  sprintHold = held("Sprint");
  zoomPress = pressed("Zoom");
  leanLeftHold = held("Lean Left");
  leanRightHold = held("Lean Right");
  useHold = held("Use");
  usePress = pressed("Use");
  usePressUp = Input::getButtonUp("Use");
  toggleCameraHold = held("Toggle Camera");
  toggleCameraDown = pressed("Toggle Camera");
  grenadeHold = held("Throw Grenade");
  deadzonePress = pressed("Toggle Deadzone Aiming");
  meleePress = pressed("Melee Attack");
  flashlightPress = pressed("Toggle Flashlight");
  holsterPress = pressed("Holster Weapon");
  dropPress = pressed("Drop Weapon");
  bulletTimePress = pressed("Bullet Time");
  helpPress = pressed("Help");
  menuPress = pressed("Main Menu");
  pausePress = pressed("Pause");
  selectNextPress = pressed("Select Next Weapon");
  selectPrevPress = pressed("Select Previous Weapon");
  selectGrenPress = pressed("Select Next Grenade");
  bool* weaponKeys[] = {&selectWeap0Press, &selectWeap1Press, &selectWeap2Press, &selectWeap3Press, &selectWeap4Press,
                        &selectWeap5Press, &selectWeap6Press, &selectWeap7Press, &selectWeap8Press, &selectWeap9Press};
  // The array order ties index to button name, so entry 3 answers to "Select Weapon 3". The
  // temporary string lives until the call returns, which keeps the c_str pointer valid.
  for (int i = 0; i < 10; ++i) *weaponKeys[i] = pressed(("Select Weapon " + std::to_string(i)).c_str());
  mouseWheel = Input::getAxis("Mouse Scroll Wheel");
  attackdogAi = pressed("dogattack");
  stopdogAi = pressed("dogstop");
}

// The snapshot's fields, as fields of the component that carries them.
template <class M>
M InputControl::*own(M ShooterInput::*field) {
  // A pointer to a base class's member converts implicitly to one of the derived class. Writing
  // &InputControl::deadzone would not do, as its type still names ShooterInput, where the field is
  // declared.
  return field;
}

void InputControl::describe(Describe<InputControl>& d) {
  using S = InputControl;
  d.field("FPSPlayerComponent", &S::FPSPlayerComponent)
      .field("deadzone", own(&ShooterInput::deadzone))
      .field("fireHold", own(&ShooterInput::fireHold))
      .field("firePress", own(&ShooterInput::firePress))
      .field("reloadPress", own(&ShooterInput::reloadPress))
      .field("jumpHold", own(&ShooterInput::jumpHold))
      .field("jumpPress", own(&ShooterInput::jumpPress))
      .field("crouchHold", own(&ShooterInput::crouchHold))
      .field("proneHold", own(&ShooterInput::proneHold))
      .field("sprintHold", own(&ShooterInput::sprintHold))
      .field("zoomHold", own(&ShooterInput::zoomHold))
      .field("leanLeftHold", own(&ShooterInput::leanLeftHold))
      .field("leanRightHold", own(&ShooterInput::leanRightHold))
      .field("grenadeHold", own(&ShooterInput::grenadeHold))
      .field("meleePress", own(&ShooterInput::meleePress))
      .field("moveXButton", own(&ShooterInput::moveXButton))
      .field("moveYButton", own(&ShooterInput::moveYButton))
      .field("moveInput", own(&ShooterInput::moveInput))
      .field("lookInput", own(&ShooterInput::lookInput))
      .field("moveX", own(&ShooterInput::moveX))
      .field("moveY", own(&ShooterInput::moveY))
      .field("lookX", own(&ShooterInput::lookX))
      .field("lookY", own(&ShooterInput::lookY))
      .field("xboxDpadLeftHold", own(&ShooterInput::xboxDpadLeftHold))
      .field("xboxDpadRightHold", own(&ShooterInput::xboxDpadRightHold))
      .field("xboxDpadUpHold", own(&ShooterInput::xboxDpadUpHold))
      .field("xboxDpadDownHold", own(&ShooterInput::xboxDpadDownHold))
      .field("xboxDpadRightPress", own(&ShooterInput::xboxDpadRightPress))
      .field("attackdogAi", own(&ShooterInput::attackdogAi))
      .field("stopdogAi", own(&ShooterInput::stopdogAi));
}

}  // namespace game
