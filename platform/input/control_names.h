#pragma once
// The control layout's names, and which names a script's hold, axis and key may drive, so a
// typo fails the script instead of pressing nothing. A name is known when
//   - the control layout has it: the buttons and axes of the binding table below, the keys bound
//     to them (by default or by the settings' "input.bindings.*"), and the axes the input layer
//     makes itself (pointer motion, the wheel, the gamepad's triggers and d-pad);
//   - an on-screen control in the loaded scenes drives it (an OnScreenButton's buttonName, an
//     OnScreenJoystick's two axes), hidden ones included;
//   - game code declared it: code that reads a name nothing above feeds (a key only it polls)
//     calls ControlNames::declare once, when its module registers.
// Button and axis names are case-sensitive; key names are not ("Escape" is "escape").
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind { Button, Axis, Key };

// The binding table's desktop defaults: control name and a comma-separated list of key names
// and mouse buttons ("space", "left shift", "mouse 0").
struct ButtonLayout {
  const char* control;
  const char* binding;
};
struct AxisLayout {
  const char* axis;
  const char* negative;
  const char* positive;
};
std::span<const ButtonLayout> buttonLayout();
std::span<const AxisLayout> axisLayout();
// Axes fed by the input layer and the devices rather than by a binding ("Mouse X", "Xbox L Trigger").
std::span<const char* const> deviceAxes();

class ControlNames {
 public:
  // Kept for the life of the program, like component registrations.
  static void declare(ControlKind kind, std::string_view name);
  static bool known(ControlKind kind, std::string_view name);
  // Every name of a kind known now, sorted; for error messages.
  static std::vector<std::string> all(ControlKind kind);
};

}  // namespace platform
