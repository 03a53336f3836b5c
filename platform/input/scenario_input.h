#pragma once
// The scenario script's hands on the controls:
//   hold NAME DURATION   holds the named button from the next frame for DURATION of real time
//   axis NAME VALUE      sets the named axis until the script changes it
//   key NAME             presses a key on the next frame and lets go on the one after
// None of them advances the clock: the script's next `run` or `until` plays them out, so a
// hold can overlap other holds and axes.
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

  // Registers the hold, axis and key commands.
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
