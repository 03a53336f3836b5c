// Every level of the content, each in a run recorded from a first start of the game: the
// autoplay player goes in from the front end as a player does and plays a short while; in the
// first level the pause panel's "Save replay of this level" is used as well. The game's own
// binary then replays every run and the saved copy, each to its recorded state.
// A short play of each level keeps the case cheap: what can part a replay from its recording
// (the level's setup, spawns, the bot's first fights, the physics and navigation on every map)
// shows within seconds, and the checkpoints every 60 frames name where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "apps/precinct/modules.h"
#include "game/autoplay/autoplay_player.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/app/replay.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using namespace platform;
using game::autoplay::AutoplayPlayer;

namespace {

constexpr int kGameplay = 6;
constexpr double kPlaySeconds = 4;  // of each level, once play has begun
constexpr ui::PointerId kFinger = 4;

std::vector<std::pair<int, int>> contentLevels() {
  std::vector<std::pair<int, int>> out;
  const std::regex chapter("chapter_([0-9]+)"), level("level_([0-9]+)\\.yaml");
  for (const auto& c : fs::directory_iterator(fs::path(PRECINCT_CONTENT_DIR) / "levels")) {
    std::smatch cm;
    const std::string cn = c.path().filename().string();
    if (!c.is_directory() || !std::regex_match(cn, cm, chapter)) continue;
    for (const auto& l : fs::directory_iterator(c.path())) {
      std::smatch lm;
      const std::string ln = l.path().filename().string();
      if (std::regex_match(ln, lm, level)) out.emplace_back(std::stoi(cm[1]), std::stoi(lm[1]));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool runUntil(const std::function<bool()>& done, double seconds) {
  Engine& e = Engine::current();
  const double until = e.clock().unscaledTime + seconds;
  while (!done()) {
    if (e.clock().unscaledTime >= until) return false;
    e.frame(1.0 / 60.0);
  }
  return true;
}

void runFor(double seconds) {
  Engine& e = Engine::current();
  const double until = e.clock().unscaledTime + seconds;
  while (e.clock().unscaledTime < until) e.frame(1.0 / 60.0);
}

// A finger on the button whose path holds `path` (down between two frames, up after the next),
// as a window delivers a touch.
bool tap(const std::string& path) {
  for (ui::Button* b : findObjectsOfType<ui::Button>(false)) {
    if (!b->isInteractable() || b->gameObject().path().find(path) == std::string::npos) continue;
    auto* rect = b->getComponent<ui::RectTransform>();
    if (!rect) continue;
    const vec2 at = rect->screenRect().centre();
    ui::EventSystem::pointerDown(kFinger, at);
    Engine::current().frame(1.0 / 60.0);
    ui::EventSystem::pointerUp(kFinger, at);
    Engine::current().frame(1.0 / 60.0);
    return true;
  }
  return false;
}

// Runs until play has begun in the level.
bool reachLevel(const AutoplayPlayer&) {
  return runUntil([] { return SceneManager::activeSceneIndex() == kGameplay && game::GameManager::Instance().isgamestart; },
                  120);
}

std::string statusLine() {
  for (ui::Text* t : findObjectsOfType<ui::Text>(true))
    if (t->gameObject().name() == "ReplayStatus") return t->text();
  return {};
}

TEST(LevelReplays, EveryLevelPlayedByTheBotReplaysToItsStateAndALevelSavedFromThePausePanelToo) {
  const fs::path dir = fs::path(testing::TempDir()) / ("precinct-level-replays-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const auto levels = contentLevels();
  ASSERT_FALSE(levels.empty());
  log::setEcho(false);
  int errors = 0;
  log::addSink([&](log::Level level, std::string_view line) {
    if (level == log::Level::Error) {
      ++errors;
      ADD_FAILURE() << "error logged: " << line;
    }
  });
  precinct::registerModules();

  // One run a level, each from a first start of the game, as the game binary records one.
  std::vector<fs::path> runs;
  std::string saved;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto [chapter, level] = levels[i];
    SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(level));
    const fs::path at = dir / ("chapter_" + std::to_string(chapter) + "_level_" + std::to_string(level));
    fs::create_directories(at);
    ProcessOptions po;
    po.headless = true;
    po.contentDir = PRECINCT_CONTENT_DIR;
    po.dataDir = (at / "data").string();
    po.settingsFile = (at / "no-settings.yaml").string();
    po.seed = 5;
    GameProcess process(po);
    process.start();
    // The level open on the level screen, and the newest there (the screen shows the cards from
    // the newest open one), as for a player who has just reached it.
    game::GameData::UnlockChapter(chapter);
    platform::Store::setInt("UNLOCK_STATUS_CHAPTER_" + std::to_string(chapter), 1);  // a chapter that opens on a timer
    game::GameData::UnlockLevel(chapter, std::max(game::GameData::GetUnlockedLevels(chapter), level));
    WallClock::set(std::chrono::floor<std::chrono::seconds>(WallClock::now()));
    runs.push_back(at / "run.replay");
    auto recorder = std::make_unique<ReplayRecorder>(runs.back().string(), currentReplayHeader(PRECINCT_VERSION, 0, ""));
    ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
    AutoplayPlayer& bot = AutoplayPlayer::start(game::autoplay::Goal::Win, chapter, level);
    ASSERT_TRUE(reachLevel(bot)) << "the bot was: " << bot.doing();
    std::printf("chapter %d level %d: play began at %.1f s\n", chapter, level, Engine::current().clock().unscaledTime);
    std::fflush(stdout);
    runFor(kPlaySeconds);
    AutoplayPlayer::stop();
    if (saved.empty() && tap("/Pause")) {
      runFor(0.3);
      ASSERT_TRUE(tap("PausePanel/Panel/SaveReplay"));
      ASSERT_TRUE(runUntil([] { return statusLine().rfind("Replay saved: ", 0) == 0; }, 2)) << statusLine();
      saved = (at / "data" / "replays" / statusLine().substr(std::string("Replay saved: replays/").size())).string();
      EXPECT_EQ(fs::path(saved).filename(), "chapter_" + std::to_string(chapter) + "_level_" + std::to_string(level) + "_1.replay");
      ASSERT_TRUE(fs::exists(saved));
      EXPECT_GT(ReplayReader(saved).header().leadInFrames, 0u) << "the front end leads in";
      runFor(0.5);  // the recording goes on past the save
    }
    recorder->finish(Engine::current());
    recorder.reset();
    process.stop();
  }
  EXPECT_EQ(errors, 0);
  ASSERT_FALSE(saved.empty()) << "no level was paused to save";

  const std::string exe = std::string(PRECINCT_EXE) + " --data-dir '" + (dir / "replay-data").string() + "' --replay '";
  for (const fs::path& run : runs) {
    SCOPED_TRACE(run.string());
    fs::remove_all(dir / "replay-data");
    auto whole = precinct_test::runProgram(exe + run.string() + "'");
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_NE(whole.output.find("the run ended as recorded"), std::string::npos) << whole.output;
  }
  fs::remove_all(dir / "replay-data");
  auto copy = precinct_test::runProgram(exe + saved + "'");
  EXPECT_EQ(copy.exitCode, 0) << copy.output;
  EXPECT_NE(copy.output.find("reached the saved moment as recorded"), std::string::npos) << copy.output;

  // A damaged copy is refused, naming the file and the place.
  fs::resize_file(saved, 40);
  auto damaged = precinct_test::runProgram(exe + saved + "'");
  EXPECT_EQ(damaged.exitCode, 2) << damaged.output;
  EXPECT_NE(damaged.output.find("damaged replay at byte"), std::string::npos) << damaged.output;
  fs::remove_all(dir);
}

}  // namespace
