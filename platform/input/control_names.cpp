/*
 * Answers whether a button, axis or key name is one the game can receive. Each query builds a
 * sorted set afresh from the fixed tables, the settings, the on-screen controls and the declared
 * names, so a changed binding or a newly loaded scene counts at once. Only declared names are
 * stored between queries. Key names are lowercased both when collected and when asked about, which
 * makes their comparison ignore case.
 */
#include "platform/input/control_names.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "platform/app/settings.h"
#include "platform/core/game_object.h"
#include "platform/input/on_screen_button.h"
#include "platform/input/on_screen_joystick.h"

namespace platform {
namespace {

// Several controls may share one key, as Jump and Handbrake share space; the set built from them
// keeps it once.
const ButtonLayout kButtons[] = {
    {"Fire", "mouse 0"},          {"Fire1", "mouse 0"},         {"Aim", "mouse 1"},
    {"Zoom", "mouse 1"},          {"Fire2", "left shift"},         {"Jump", "space"},
    {"Crouch", "c"},              {"Reload", "r"},              {"Throw Grenade", "g"},
    {"ThrowGrenade", "g"},        {"Use", "e"},                 {"Sprint", "left shift"},
    {"Pause", "escape"},          {"Back", "escape"},           {"Melee Attack", "v"},
    {"Melee", "v"},               {"Select Next Weapon", "q"},  {"Select Weapon 1", "1"},
    {"Select Weapon 2", "2"},     {"Select Weapon 3", "3"},     {"Select Weapon 4", "4"},
    {"Select Weapon 5", "5"},     {"Select Weapon 6", "6"},     {"Select Weapon 7", "7"},
    {"Select Weapon 8", "8"},     {"Select Weapon 9", "9"},     {"Select Weapon 0", "0"},
    {"Accelerate", "w, up"},      {"Brake", "s, down"},         {"Steer Left", "a, left"},
    {"Steer Right", "d, right"},  {"Handbrake", "space"},
    {"Prone", "left ctrl"},       {"Lean Left", "z"},           {"Lean Right", "x"},
    {"Bullet Time", "b"},         {"Inventory", "h"},
};
const AxisLayout kAxes[] = {{"Horizontal", "a, left", "d, right"}, {"Vertical", "s, down", "w, up"}};
// These have no binding text, so they add axis names but no keys.
const char* const kDeviceAxes[] = {"Mouse X",        "Mouse Y",        "Mouse Scroll Wheel", "Xbox L Trigger",
                                   "Xbox R Trigger", "Xbox Dpad X",    "Xbox Dpad Y"};

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower needs a value in the unsigned char range, hence the inner cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The keys of one binding text; mouse buttons are not keys.
void addKeys(std::set<std::string>& out, const std::string& text) {
  std::stringstream in(text);
  std::string item;
  // Only commas separate items and only the ends are trimmed: "d, right" gives "d" and "right",
  // while "left shift" stays whole.
  while (std::getline(in, item, ',')) {
    auto b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
    // An item of blanks only, as between two commas, adds nothing.
    if (b == std::string::npos) continue;
    std::string k = lower(item.substr(b, e - b + 1));
    if (k.rfind("mouse ", 0) != 0) out.insert(k);
  }
}

std::set<std::string>& declared(ControlKind kind) {
  // Indexed by the value of ControlKind, so a new kind needs a larger array. Being local, the sets
  // exist by the first call, even one made during static initialisation.
  static std::set<std::string> names[3];
  return names[static_cast<int>(kind)];
}

std::set<std::string> namesOf(ControlKind kind) {
  // A copy, so names found for this query do not become declared ones.
  std::set<std::string> out = declared(kind);
  const std::string prefix = "input.bindings.";
  switch (kind) {
    case ControlKind::Button:
      for (const ButtonLayout& b : kButtons) out.insert(b.control);
      for (OnScreenButton* b : findObjectsOfType<OnScreenButton>(true))
        if (!b->buttonName.empty()) out.insert(b->buttonName);
      break;
    case ControlKind::Axis:
      for (const AxisLayout& a : kAxes) out.insert(a.axis);
      for (const char* a : kDeviceAxes) out.insert(a);
      for (OnScreenJoystick* j : findObjectsOfType<OnScreenJoystick>(true)) {
        if (!j->horizontalAxis.empty()) out.insert(j->horizontalAxis);
        if (!j->verticalAxis.empty()) out.insert(j->verticalAxis);
      }
      break;
    case ControlKind::Key:
      // The settings are asked for "input.bindings.Jump" and the like, with the table's text as
      // the default.
      for (const ButtonLayout& b : kButtons) addKeys(out, Settings::getString(prefix + b.control, b.binding));
      for (const AxisLayout& a : kAxes) {
        // Each direction has its own entry, such as "input.bindings.Horizontal.negative".
        addKeys(out, Settings::getString(prefix + a.axis + ".negative", a.negative));
        addKeys(out, Settings::getString(prefix + a.axis + ".positive", a.positive));
      }
      break;
  }
  return out;
}

}  // namespace

std::span<const ButtonLayout> buttonLayout() { return kButtons; }
std::span<const AxisLayout> axisLayout() { return kAxes; }
std::span<const char* const> deviceAxes() { return kDeviceAxes; }

void ControlNames::declare(ControlKind kind, std::string_view name) {
  // Stored in the form known() looks up: lowercase for keys, unchanged for buttons and axes.
  declared(kind).insert(kind == ControlKind::Key ? lower(name) : std::string(name));
}

bool ControlNames::known(ControlKind kind, std::string_view name) {
  return namesOf(kind).contains(kind == ControlKind::Key ? lower(name) : std::string(name));
}

std::vector<std::string> ControlNames::all(ControlKind kind) {
  auto names = namesOf(kind);
  return {names.begin(), names.end()};
}

}  // namespace platform
