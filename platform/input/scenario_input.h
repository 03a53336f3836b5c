#pragma once
// The scenario script's hands on the controls:
//   hold NAME DURATION   holds the named button from the next frame for DURATION of real time
//   axis NAME VALUE      sets the named axis until the script changes it
//   key NAME             presses a key on the next frame and lets go on the one after
//   pointer down|up|move X Y [ID]   one pointer (0 the mouse or first finger, 1, 2... more fingers)
//   tap X Y              pointer 0 down, one frame, up
// hold, axis and key take only names the control layout, the loaded scene's on-screen controls
// or game code know (control_names.h); anything else is a script error. Pointers go in as a
// touch screen's do (pointer_feed.h): the interface sees them, and pointer 0 is also the mouse
// that Input reports to game code. Only tap advances the clock; the others are played out by
// the script's next `run` or `until`, so a hold can overlap other holds, axes and pointers.
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace platform {

class ScenarioInput final : public InputBackend {
 public:
  static ScenarioInput& instance();

  void hold(std::string button, double seconds);
  void setAxis(const std::string& axis, float value);
  void pressKey(std::string key);

  void poll() override;
  void reset() override;

  // Registers the hold, axis, key, pointer and tap commands (the last two replace the
  // interface's own, which reach its event system only).
  static void registerCommands();

 private:
  struct Hold {
    std::string name;
    double duration = 0;
    double startedAt = -1;  // real time of the first frame it was held; -1 until then
  };
  struct Key {
    std::string name;
    bool down = false;
  };
  std::vector<Hold> holds_;
  std::vector<Key> keys_;
};

}  // namespace platform
