#pragma once
// A pilot's finger on the screen: it taps the visible, uncovered, interactable button bound to a
// method (and argument), down on one frame and up on the next, and waits a moment between taps
// so the screen can answer, as a person's thumb does. It is a pointer of its own, so it never
// lifts the sticks the pilot holds through the axes.
#include <set>
#include <string>

#include "platform/core/math.h"

namespace game::autoplay {

class TapFinger {
 public:
  // Seconds between two taps.
  static constexpr double kInterval = 0.5;

  // Lifts a finger put down on the last frame; call once at the start of every frame.
  void lift();
  // True when a button bound to `method` was on the screen and is now pressed.
  bool tap(const std::string& method, const std::string& argument = {});
  // Whether a button bound to `method` can be tapped now (shown, uncovered, interactable).
  static bool showing(const std::string& method);

 private:
  bool down_ = false;
  platform::vec2 at_{0};
  double nextTapAt_ = 0;
  std::set<std::string> coveredLogged_;
};

}  // namespace game::autoplay
