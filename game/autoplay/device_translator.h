#pragma once
// The autoplay player's hands on a person's devices. In device mode the pilots decide as always
// (sticks, look, buttons and taps on the input layer, source Code), but the input layer holds
// those wishes aside (Input::holdAside) and this translator turns them, once a frame, into the
// events the chosen device sends, so the game reads them through its real input path:
//   keys   the binding table's keys; an analog stick becomes a key pulsed on and off five times a
//          second for the share of the time the stick is pushed (0.3 holds it 30 % of the time);
//          the look becomes mouse motion; taps are mouse clicks
//   touch  fingers on the on-screen controls shown now: a stick's finger lands where its thumb
//          rests and slides out as far as the wish; the look goes to the look pad; a held
//          control is a finger on its button; an axis with no stick on the screen but a pair of
//          buttons (steering, pedals) pulses them as keys do; taps are fingers put down and up
//   pad    a gamepad: the sticks, the triggers (fire, aim, pedals) and the buttons of the
//          desktop's game-controller table; taps are mouse clicks (the pad does not reach the
//          interface)
// What the chosen device cannot express (a control with no key, no button on the screen) is
// logged once and left out, as a person with that device could not press it either.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/input/device_events.h"
#include "platform/input/input.h"

namespace game::autoplay {

enum class Via { Keys, Touch, Pad };

std::optional<Via> viaFromName(std::string_view name);  // "keys", "touch", "pad"
const char* toString(Via via);

class DeviceTranslator {
 public:
  // Keys pulse on this period (seconds) for an analog wish.
  static constexpr double kPulsePeriod = 0.2;
  // Below this a stick's wish is let go.
  static constexpr float kRest = 0.02f;
  // The on-foot look stick's radial dead zone (the shooter's input reads it with 0.2).
  static constexpr float kLookDeadZone = 0.2f;

  DeviceTranslator(Via via, platform::DeviceEvents& out) : via_(via), out_(out) {}
  Via via() const { return via_; }

  // Sends what `wish` asks for now (its pointer presses are taken); `now` is real seconds.
  void send(platform::HeldAside& wish, double now);
  // Lets go of everything it holds (the bot stops).
  void releaseAll();

  // On or off, and which way, for an analog value pulsed at time `now`: -1, 0 or 1.
  static int pulse(float value, double now);

 private:
  void keys(const platform::HeldAside& wish, double now);
  void touch(const platform::HeldAside& wish, double now);
  void pad(const platform::HeldAside& wish);
  void taps(platform::HeldAside& wish);
  void missing(const std::string& what);

  struct Finger {
    int id = 0;
    platform::vec2 at{0}, grabbed{0};
  };
  void fingerTo(const std::string& holder, platform::vec2 at);
  void lift(const std::string& holder);

  Via via_;
  platform::DeviceEvents& out_;
  std::set<std::string> keysDown_;
  std::set<int> mouseDown_;
  std::map<std::string, Finger> fingers_;  // by what holds it ("stick /Canvas/…", "button Fire", "tap 7")
  int nextFinger_ = 1;
  std::map<platform::PadAxis, float> padAxes_;
  std::set<platform::PadButton> padDown_;
  std::set<std::string> missingLogged_;
  std::optional<platform::vec2> pointerAt_;  // where the mouse last clicked or dragged to
};

}  // namespace game::autoplay
