/*
 * Saves a copy of the running recording under a fresh numbered name and reports the outcome on
 * screen and in the log. SaveReplay only starts the save and keeps its handle in pending_; update
 * polls that handle each frame, shows the result once and drops it.
 */
#include "game/services/level_replay.h"

#include <filesystem>
#include <regex>

#include "fmt/format.h"
#include "game/state/game_manager.h"
#include "platform/app/app.h"
#include "platform/app/replay.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

namespace game {

namespace fs = std::filesystem;

std::string LevelReplay::nextReplayPath(const std::string& dataDir, int chapter, int level) {
  // Built from numbers only: nothing from outside the game goes into the name.
  const fs::path dir = fs::path(dataDir) / "replays";
  const std::string stem = fmt::format("chapter_{}_level_{}_", chapter, level);
  // At most nine digits are accepted, so std::stoi and the later + 1 stay within a 32-bit int.
  const std::regex taken(stem + "([0-9]{1,9})\\.replay");
  int highest = 0;
  std::error_code ec;
  // A missing folder sets ec, the loop is skipped and the number becomes 1.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::smatch m;
    const std::string name = it->path().filename().string();
    if (std::regex_match(name, m, taken)) highest = std::max(highest, std::stoi(m[1]));
  }
  // One above the highest number, not the first gap: with 1 and 3 present the next is 4.
  return (dir / fmt::format("{}{}.replay", stem, highest + 1)).string();
}

void LevelReplay::awake() {
  // The level begins with this scene: a saved replay shows the run from here.
  if (platform::ReplayRecorder* r = platform::ReplayRecorder::current()) r->markPartStart();
}

void LevelReplay::SaveReplay() {
  if (pending_ && pending_->state == platform::ReplaySave::State::Pending) return;  // one at a time
  platform::ReplayRecorder* recorder = platform::ReplayRecorder::current();
  if (!recorder || !recorder->recording()) {
    show("This run is not being recorded: no replay to save");
    return;
  }
  const int chapter = GameManager::currentChapter, level = GameManager::Instance().CurrentLevel;
  pending_ = recorder->saveCopy(nextReplayPath(platform::App::dataDir(), chapter, level));
  show("Saving the replay…");
}

void LevelReplay::update() {
  if (!pending_ || pending_->state == platform::ReplaySave::State::Pending) return;
  const fs::path path(pending_->path);
  if (pending_->state == platform::ReplaySave::State::Saved)
    show("Replay saved: replays/" + path.filename().string());
  else
    show("The replay was not saved: " + pending_->message);
  // Clearing the handle keeps the message from being repeated on the next frame.
  pending_.reset();
}

void LevelReplay::show(const std::string& line) {
  platform::log::infof("{}: {}", gameObject().path(), line);
  // The status text is optional; without it the line goes to the log alone.
  if (platform::ui::Text* t = status.get()) t->setText(line);
}

void LevelReplay::describe(platform::Describe<LevelReplay>& d) {
  d.field("status", &LevelReplay::status).method("SaveReplay", &LevelReplay::SaveReplay);
}

}  // namespace game
