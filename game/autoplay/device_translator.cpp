/*
 * Turns wished-for input (axes, buttons, keys and pointer taps) into the events of one device:
 * keyboard and mouse, fingers on the screen, or a gamepad. Every frame goes through send(), which
 * picks the translator for the device and then deals with the taps. Each translator works out what
 * should be down now, compares that with its record of what it has already sent, and sends only
 * the difference. Those records must match the events sent, so a change to one needs the other.
 * Keys and screen buttons know only up and down, so pulse() renders a partial axis as timed
 * presses.
 */
#include "game/autoplay/device_translator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/app/settings.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/control_names.h"
#include "platform/input/on_screen_button.h"
#include "platform/input/on_screen_joystick.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace game::autoplay {

namespace {
using platform::DeviceEvents;
using platform::PadAxis;
using platform::PadButton;
using platform::vec2;

// A binding's entries as the settings give them ("w", "up", "mouse 0"), lower case.
std::vector<std::string> bindingItems(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    auto b = item.find_first_not_of(" \t"), e = item.find_last_not_of(" \t");
    // Blank entries are dropped, so "w, ,up" gives two items and an empty setting gives an empty
    // list.
    if (b == std::string::npos) continue;
    std::string k = item.substr(b, e - b + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.push_back(k);
  }
  return out;
}

// A saved setting wins over the layout's default binding. A control the layout does not list has
// no default, so it is bound only if a setting names it.
std::vector<std::string> buttonBinding(const std::string& control) {
  for (const platform::ButtonLayout& b : platform::buttonLayout())
    if (control == b.control) return bindingItems(platform::Settings::getString("input.bindings." + control, b.binding));
  return bindingItems(platform::Settings::getString("input.bindings." + control, ""));
}

// The first key bound to each end of a key-driven axis; empty when the axis has none.
bool axisKeys(const std::string& axis, std::string& negative, std::string& positive) {
  for (const platform::AxisLayout& a : platform::axisLayout()) {
    if (axis != a.axis) continue;
    const std::string key = "input.bindings." + axis;
    auto n = bindingItems(platform::Settings::getString(key + ".negative", a.negative));
    auto p = bindingItems(platform::Settings::getString(key + ".positive", a.positive));
    negative = n.empty() ? std::string() : n.front();
    positive = p.empty() ? std::string() : p.front();
    // One bound end is enough for success, so the caller must check each key for empty before it
    // uses it.
    return !negative.empty() || !positive.empty();
  }
  return false;
}

// Axes the on-screen controls and the gamepad serve with a pair of buttons instead (the car's
// and the bike's steering arrows and pedals).
struct ButtonPair {
  const char* axis;
  const char* negative;
  const char* positive;
};
constexpr ButtonPair kButtonPairs[] = {{"Horizontal", "Steer Left", "Steer Right"}, {"Vertical", "Brake", "Accelerate"}};

// The look stick of the touch layout writes these in place of pointer motion.
const std::map<std::string, std::string>& lookStickFor() {
  static const std::map<std::string, std::string> m{{"Joystick Look X", "Mouse X"}, {"Joystick Look Y", "Mouse Y"}};
  return m;
}

// The desktop's game-controller table read backwards: which pad input drives a control.
struct PadControl {
  const char* control;
  // Chooses which of the two fields below counts: true reads the axis, false reads the button. The
  // other field of a row is only a filler.
  bool trigger;
  PadButton button;
  PadAxis axis;
};
constexpr PadControl kPadControls[] = {
    {"Fire", true, PadButton::A, PadAxis::RightTrigger},         {"Fire1", true, PadButton::A, PadAxis::RightTrigger},
    {"Accelerate", true, PadButton::A, PadAxis::RightTrigger},   {"Zoom", true, PadButton::A, PadAxis::LeftTrigger},
    {"Aim", true, PadButton::A, PadAxis::LeftTrigger},           {"Brake", true, PadButton::A, PadAxis::LeftTrigger},
    {"Jump", false, PadButton::A, PadAxis::LeftX},               {"Handbrake", false, PadButton::A, PadAxis::LeftX},
    {"Crouch", false, PadButton::B, PadAxis::LeftX},             {"Reload", false, PadButton::X, PadAxis::LeftX},
    {"Use", false, PadButton::Y, PadAxis::LeftX},                {"Inventory", false, PadButton::Y, PadAxis::LeftX},
    {"Throw Grenade", false, PadButton::LeftShoulder, PadAxis::LeftX},
    {"ThrowGrenade", false, PadButton::LeftShoulder, PadAxis::LeftX},
    {"Select Next Weapon", false, PadButton::RightShoulder, PadAxis::LeftX},
    {"Sprint", false, PadButton::LeftStick, PadAxis::LeftX},     {"Fire2", false, PadButton::LeftStick, PadAxis::LeftX},
    {"Melee Attack", false, PadButton::RightStick, PadAxis::LeftX}, {"Melee", false, PadButton::RightStick, PadAxis::LeftX},
    {"Pause", false, PadButton::Start, PadAxis::LeftX},          {"Back", false, PadButton::Back, PadAxis::LeftX},
};
struct PadStick {
  const char* axis;
  PadAxis pad;
};
constexpr PadStick kPadSticks[] = {
    {"Horizontal", PadAxis::LeftX}, {"Vertical", PadAxis::LeftY}, {"Mouse X", PadAxis::RightX}, {"Mouse Y", PadAxis::RightY}};

// An axis absent from the wish reads as 0. Code that must tell absent from centred asks
// wish.axes.count() instead.
float wishOf(const platform::HeldAside& wish, const std::string& axis) {
  auto it = wish.axes.find(axis);
  return it == wish.axes.end() ? 0.0f : it->second;
}
bool wishHolds(const platform::HeldAside& wish, const std::string& button) {
  auto it = wish.buttons.find(button);
  return it != wish.buttons.end() && it->second;
}

// Falls back to 1 without a canvas or with a scale of zero or less, so a stick's slide never
// shrinks to nothing or turns round.
float stickCanvasScale(const platform::ui::RectTransform& rt) {
  platform::ui::Canvas* canvas = rt.rootCanvas();
  const float scale = canvas ? canvas->effectiveScaleFactor() : 1.0f;
  return scale > 0 ? scale : 1.0f;
}

// The look stick's value that reads back as `look` through the shooter's radial dead zone.
vec2 throughDeadZone(vec2 look, float zone) {
  const float len = glm::length(look);
  // No direction to keep at zero length, and the division below would fail.
  if (len <= 0) return vec2(0);
  // Keeps the direction and squeezes the length into the range above the zone: with a zone of 0.2,
  // a look of length 0.5 becomes 0.2 + 0.8 * 0.5 = 0.6. Lengths over 1 count as 1.
  return look / len * std::min(1.0f, zone + (1 - zone) * std::min(len, 1.0f));
}
}  // namespace

// Matches the exact lower-case names that toString() gives back; any other text yields no value.
std::optional<Via> viaFromName(std::string_view name) {
  if (name == "keys") return Via::Keys;
  if (name == "touch") return Via::Touch;
  if (name == "pad") return Via::Pad;
  return std::nullopt;
}

const char* toString(Via via) {
  switch (via) {
    case Via::Keys: return "keys";
    case Via::Touch: return "touch";
    default: return "pad";
  }
}

// Gives the direction to press now, -1, 0 or 1, so that the share of time pressed matches the size
// of the value. At 0.3 the press lasts for the first 30% of each period: a phase of 0.2 is down, a
// phase of 0.5 is up.
int DeviceTranslator::pulse(float value, double now) {
  const float amount = std::min(std::abs(value), 1.0f);
  // Written as a negated test so that a NaN value also counts as rest.
  if (!(amount > kRest)) return 0;
  const double periods = now / kPulsePeriod + 1e-6;  // a frame on a period's edge starts the next
  const double phase = periods - std::floor(periods);
  // From 0.98 up the press is continuous, without a brief release at the end of each period.
  if (amount < 0.98f && phase >= amount) return 0;
  return value > 0 ? 1 : -1;
}

void DeviceTranslator::missing(const std::string& what) {
  // insert() reports true only for a new entry, so something lacking in every frame is logged
  // once.
  if (missingLogged_.insert(what).second)
    platform::log::infof("autoplay ({}): {} cannot be sent: the device has nothing for it", toString(via_), what);
}

void DeviceTranslator::send(platform::HeldAside& wish, double now) {
  switch (via_) {
    case Via::Keys: keys(wish, now); break;
    case Via::Touch: touch(wish, now); break;
    case Via::Pad: pad(wish); break;
  }
  // Runs last for every device, after the held buttons are up to date, because a mouse click has
  // to take over a primary button that keys() may have just pressed.
  taps(wish);
}

// ---------------------------------------------------------------- keys and mouse

void DeviceTranslator::keys(const platform::HeldAside& wish, double now) {
  std::set<std::string> want;
  std::set<int> mouse;
  for (const auto& [axis, value] : wish.axes) {
    // The look is sent as pointer motion further down, not as keys.
    if (axis == "Mouse X" || axis == "Mouse Y") continue;
    std::string negative, positive;
    if (!axisKeys(axis, negative, positive)) {
      if (value != 0) missing("the axis " + axis);
      continue;
    }
    const int way = pulse(value, now);
    if (way < 0 && !negative.empty()) want.insert(negative);
    if (way > 0 && !positive.empty()) want.insert(positive);
  }
  for (const auto& [button, held] : wish.buttons) {
    if (!held) continue;
    bool bound = false;
    // The first item that can be sent is used and the rest are ignored. Mouse buttons beyond 2 are
    // passed over, so "mouse 4, f" ends up pressing f.
    for (const std::string& item : buttonBinding(button)) {
      if (item.rfind("mouse ", 0) == 0) {
        const std::string n = item.substr(6);
        if (n == "0" || n == "1" || n == "2") {
          mouse.insert(n[0] - '0');
          bound = true;
          break;
        }
        continue;
      }
      want.insert(item);
      bound = true;
      break;
    }
    if (!bound) missing("the control " + button);
  }
  // These are key names already, so they skip the bindings.
  for (const auto& [key, held] : wish.keys)
    if (held) want.insert(key);

  // Keys no longer wanted go up before new ones go down, so a change of direction never has both
  // ends of the axis held.
  for (auto it = keysDown_.begin(); it != keysDown_.end();) {
    if (want.count(*it)) {
      ++it;
      continue;
    }
    out_.key(*it, false);
    it = keysDown_.erase(it);
  }
  // A key already in keysDown_ is not sent again, so a long hold is a single down event.
  for (const std::string& k : want)
    if (keysDown_.insert(k).second) out_.key(k, true);

  // The look: pointer motion the input layer reads back as "Mouse X" / "Mouse Y".
  const float perPixel = platform::Input::mouseSensitivity();
  const vec2 look(wishOf(wish, "Mouse X"), wishOf(wish, "Mouse Y"));
  // Dividing undoes the sensitivity: a look of 2 at 0.5 per pixel needs 4 pixels of motion. A
  // sensitivity of zero sends no motion and avoids the division.
  if (perPixel > 0 && (look.x != 0 || look.y != 0)) out_.mouseMotion(look / perPixel);

  for (auto it = mouseDown_.begin(); it != mouseDown_.end();) {
    if (mouse.count(*it)) {
      ++it;
      continue;
    }
    out_.mouseButton(*it, false);
    it = mouseDown_.erase(it);
  }
  for (int b : mouse)
    if (mouseDown_.insert(b).second) out_.mouseButton(b, true);
}

// ---------------------------------------------------------------- touch

void DeviceTranslator::fingerTo(const std::string& holder, vec2 at) {
  // The holder names what the finger is for, and each holder has at most one finger. The first
  // call puts it down, later calls slide it, and a call with an unchanged place sends nothing.
  auto it = fingers_.find(holder);
  if (it == fingers_.end()) {
    Finger f;
    f.id = nextFinger_++;
    // grabbed keeps the first point of contact while at follows the finger; touch() measures a
    // stick's slide from grabbed.
    f.at = f.grabbed = at;
    fingers_.emplace(holder, f);
    out_.finger(DeviceEvents::Finger::Down, f.id, at);
    return;
  }
  if (it->second.at == at) return;
  it->second.at = at;
  out_.finger(DeviceEvents::Finger::Move, it->second.id, at);
}

void DeviceTranslator::lift(const std::string& holder) {
  auto it = fingers_.find(holder);
  // An unknown holder is ignored, so callers need not check first.
  if (it == fingers_.end()) return;
  out_.finger(DeviceEvents::Finger::Up, it->second.id, it->second.at);
  fingers_.erase(it);
}

void DeviceTranslator::touch(const platform::HeldAside& wish, double now) {
  std::set<std::string> served;  // axes a stick on the screen takes
  std::set<std::string> holding;  // the fingers still wanted this frame

  for (platform::OnScreenJoystick* stick : platform::findObjectsOfType<platform::OnScreenJoystick>(false)) {
    auto* rt = stick->getComponent<platform::ui::RectTransform>();
    if (!rt || !stick->isActiveAndEnabled() || stick->movementRange <= 0) continue;
    const std::string axes[2] = {stick->horizontalAxis, stick->verticalAxis};
    vec2 value(0);
    bool look = false;
    for (int i = 0; i < 2; ++i) {
      if (axes[i].empty()) continue;
      // The stick's own axis name is tried before its look alias. An axis counts as served even at
      // value 0, which keeps the button pairs below from also answering for it.
      if (wish.axes.count(axes[i])) {
        value[i] = wishOf(wish, axes[i]);
        served.insert(axes[i]);
      } else if (auto l = lookStickFor().find(axes[i]); l != lookStickFor().end() && wish.axes.count(l->second)) {
        value[i] = wishOf(wish, l->second);
        served.insert(l->second);
        look = true;
      }
    }
    if (look) value = throughDeadZone(value, kLookDeadZone);
    // Keeps the thumb within the stick's range: a diagonal of (1, 1) becomes about (0.71, 0.71).
    if (glm::length(value) > 1) value /= glm::length(value);
    const std::string holder = "stick " + stick->gameObject().path();
    if (glm::length(value) <= kRest) continue;  // lifted below with the rest
    holding.insert(holder);
    // The thumb lands where the drawn ring rests (or the area's centre) and slides from there.
    auto it = fingers_.find(holder);
    vec2 rest = rt->screenRect().centre();
    if (platform::ui::RectTransform* ring = stick->base.get(); ring && stick->floating) rest = ring->screenRect().centre();
    // A finger already down is measured from where it landed, not from where it is now, or a
    // steady push would creep further every frame.
    const vec2 from = it == fingers_.end() ? rest : it->second.grabbed;
    if (it == fingers_.end()) fingerTo(holder, from);
    // On the first frame this follows the touch-down at once with a move. Half a push with a range
    // of 100 and a canvas scale of 2 puts the finger 100 from its start.
    fingerTo(holder, from + value * stick->movementRange * stickCanvasScale(*rt));
  }

  std::set<std::string> want;
  for (const auto& [button, held] : wish.buttons)
    if (held) want.insert(button);
  for (const ButtonPair& p : kButtonPairs) {
    // Only axes that no stick has taken fall back to buttons, so one wish is not sent twice.
    if (served.count(p.axis) || !wish.axes.count(p.axis)) continue;
    const int way = pulse(wishOf(wish, p.axis), now);
    if (way < 0) want.insert(p.negative);
    if (way > 0) want.insert(p.positive);
    // Marked even in the released part of a pulse, or the axis would be reported as missing there.
    served.insert(p.axis);
  }
  std::set<std::string> found;
  for (platform::OnScreenButton* b : platform::findObjectsOfType<platform::OnScreenButton>(false)) {
    auto* rt = b->getComponent<platform::ui::RectTransform>();
    // When several active buttons share a name, only the first one found is pressed.
    if (!rt || !b->isActiveAndEnabled() || !want.count(b->buttonName) || found.count(b->buttonName)) continue;
    found.insert(b->buttonName);
    const std::string holder = "button " + b->buttonName;
    holding.insert(holder);
    if (!fingers_.count(holder)) fingerTo(holder, rt->screenRect().centre());
  }
  // Reports only controls the wish itself holds, not the names added above for an axis pair.
  for (const std::string& w : want)
    if (!found.count(w) && wishHolds(wish, w)) missing("the control " + w);
  for (const auto& [axis, value] : wish.axes)
    if (value != 0 && !served.count(axis)) missing("the axis " + axis);

  // The names are gathered first because lift() erases from fingers_, which would break the loop
  // over it. Fingers named "tap " belong to taps(), which lifts them itself.
  std::vector<std::string> gone;
  for (const auto& [holder, f] : fingers_)
    if (holder.rfind("tap ", 0) != 0 && !holding.count(holder)) gone.push_back(holder);
  for (const std::string& holder : gone) lift(holder);
}

// ---------------------------------------------------------------- gamepad

void DeviceTranslator::pad(const platform::HeldAside& wish) {
  // All six axes start at 0, so a trigger or stick that is no longer wished for is sent back to
  // rest.
  std::map<PadAxis, float> axes{{PadAxis::LeftX, 0}, {PadAxis::LeftY, 0}, {PadAxis::RightX, 0}, {PadAxis::RightY, 0},
                                {PadAxis::LeftTrigger, 0}, {PadAxis::RightTrigger, 0}};
  std::set<PadButton> buttons;
  for (const PadStick& s : kPadSticks) axes[s.pad] = std::clamp(wishOf(wish, s.axis), -1.0f, 1.0f);
  for (const auto& [axis, value] : wish.axes) {
    const bool known = std::any_of(std::begin(kPadSticks), std::end(kPadSticks), [&](const PadStick& s) { return axis == s.axis; });
    if (!known && value != 0) missing("the axis " + axis);
  }
  for (const auto& [button, held] : wish.buttons) {
    if (!held) continue;
    const PadControl* c = nullptr;
    for (const PadControl& p : kPadControls)
      if (button == p.control) c = &p;
    if (!c) {
      missing("the control " + button);
      continue;
    }
    // Controls may share an input, such as Fire and Accelerate on the right trigger; it stays
    // pressed until none of them is held.
    if (c->trigger) axes[c->axis] = 1;
    else buttons.insert(c->button);
  }
  for (const auto& [axis, value] : axes) {
    auto it = padAxes_.find(axis);
    // An axis with no record yet is sent even at 0, so the first frame sets all six.
    if (it != padAxes_.end() && it->second == value) continue;
    padAxes_[axis] = value;
    out_.padAxis(axis, value);
  }
  for (auto it = padDown_.begin(); it != padDown_.end();) {
    if (buttons.count(*it)) {
      ++it;
      continue;
    }
    out_.padButton(*it, false);
    it = padDown_.erase(it);
  }
  for (PadButton b : buttons)
    if (padDown_.insert(b).second) out_.padButton(b, true);
}

// ---------------------------------------------------------------- taps

void DeviceTranslator::taps(platform::HeldAside& wish) {
  using Kind = platform::HeldAside::Pointer::Kind;
  for (const platform::HeldAside::Pointer& p : wish.pointers) {
    if (via_ == Via::Touch) {
      // The prefix keeps the clean-up at the end of touch() from lifting this finger between
      // frames.
      const std::string holder = "tap " + std::to_string(p.id);
      if (p.kind == Kind::Down) {
        lift(holder);  // a press whose release never came
        fingerTo(holder, p.at);
      } else if (fingers_.count(holder)) {
        // A move or release whose finger was never put down is dropped by the check above.
        fingerTo(holder, p.at);
        if (p.kind == Kind::Up) lift(holder);
      }
      continue;
    }
    // The mouse: a press is a click where the tap is, a drag moves it there. Its primary
    // button is also what fires on foot: a click leaves the gun up.
    if (p.kind == Kind::Move) {
      // Motion is relative, so the first move has nothing to be measured from and only records the
      // place.
      if (pointerAt_) out_.mouseMotion(p.at - *pointerAt_);
      pointerAt_ = p.at;
      continue;
    }
    // A button held for firing goes up first so that the tap is a fresh press. Taking it out of
    // mouseDown_ also lets keys() press it again on a later frame if the control is still held.
    if (p.kind == Kind::Down && mouseDown_.erase(0)) out_.mouseButton(0, false);
    out_.mouseButton(0, p.kind == Kind::Down, p.at);
    pointerAt_ = p.at;
  }
  // Taps are one-off events and must not be replayed next frame; held axes and buttons stay in the
  // wish.
  wish.pointers.clear();
}

// Sends a release for whatever the records say is down and then empties them, so nothing stays
// pressed and the next send() starts afresh.
void DeviceTranslator::releaseAll() {
  for (const std::string& k : keysDown_) out_.key(k, false);
  keysDown_.clear();
  for (int b : mouseDown_) out_.mouseButton(b, false);
  mouseDown_.clear();
  std::vector<std::string> holders;
  // Copied out first, since lift() erases from the map.
  for (const auto& [holder, f] : fingers_) holders.push_back(holder);
  for (const std::string& h : holders) lift(h);
  for (auto& [axis, value] : padAxes_)
    if (value != 0) out_.padAxis(axis, 0);
  padAxes_.clear();
  for (PadButton b : padDown_) out_.padButton(b, false);
  padDown_.clear();
}

}  // namespace game::autoplay
