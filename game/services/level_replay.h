#pragma once
// "Save replay of this level" on the pause panel. When the gameplay scene comes up it marks the
// run's recording there, so a saved replay knows where the level begins; the button asks the
// recorder for a copy of the run so far under the data directory
// (replays/chapter_<chapter>_level_<level>_<n>.replay, the first unused n) and the status line
// says where it went or why it did not (no recording in this run, the disk full, …).
#include <memory>
#include <string>

#include "platform/core/component.h"

namespace platform {
struct ReplaySave;
namespace ui {
class Text;
}
}  // namespace platform

namespace game {

class LevelReplay : public platform::Behaviour {
 public:
  platform::Ref<platform::ui::Text> status;  // the line under the buttons

  void awake() override;
  void update() override;
  void SaveReplay();

  // The path a new replay of `chapter` (from 0) and `level` (from 1) goes to under `dataDir`.
  static std::string nextReplayPath(const std::string& dataDir, int chapter, int level);

  static void describe(platform::Describe<LevelReplay>& d);

 private:
  void show(const std::string& line);
  std::shared_ptr<const platform::ReplaySave> pending_;
};

}  // namespace game
