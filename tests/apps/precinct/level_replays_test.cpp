// Every level of the content in one recorded run, as a player goes through them: the autoplay
// player boots the game once, then from the main menu opens each level in turn from the level
// screen, plays it a short while and leaves it by the pause panel's main-menu button; in the
// first level the pause panel's "Save replay of this level" is used as well. The game's own
// binary then replays the run and the saved copy, each to its recorded state, and a run that
// parts from its recording is reported by the level it parted in (the checkpoints every 60
// frames give the frame; the run's log of where each level began gives the level).
// A short play of each level keeps the case cheap: what can part a replay from its recording
// (the level's setup, spawns, the bot's first fights, the physics and navigation on every map)
// shows within seconds; and one start of the game for all of them, not one each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "apps/precinct/modules.h"
#include "game/autoplay/autoplay_player.h"
#include "game/frontend/level_select/level_catalogue.h"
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

// Where each level's visit began in the recording, and the level a frame belongs to.
struct Visit {
  int chapter = 0, level = 0;
  uint64_t fromFrame = 0;
};
std::string levelAt(const std::vector<Visit>& visits, uint64_t frame) {
  std::string where = "the front end before the first level";
  for (const Visit& v : visits)
    if (frame >= v.fromFrame) where = "chapter " + std::to_string(v.chapter) + " level " + std::to_string(v.level);
  return where;
}

TEST(LevelReplays, OneRunThroughEveryLevelReplaysToItsStateAndALevelSavedFromThePausePanelToo) {
  const fs::path dir = fs::path(testing::TempDir()) / ("precinct-level-replays-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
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

  ProcessOptions po;
  po.headless = true;
  po.contentDir = PRECINCT_CONTENT_DIR;
  po.dataDir = (dir / "data").string();
  po.settingsFile = (dir / "no-settings.yaml").string();
  po.seed = 5;
  GameProcess process(po);
  process.start();
  // Every chapter open with all its levels playable, as for a player who has come that far;
  // the store as it stands now is the recording's start.
  for (const auto& [chapter, level] : levels) {
    game::GameData::UnlockChapter(chapter);
    platform::Store::setInt("UNLOCK_STATUS_CHAPTER_" + std::to_string(chapter), 1);  // a chapter that opens on a timer
    game::GameData::UnlockLevel(chapter, std::max(game::GameData::GetUnlockedLevels(chapter), level));
  }
  WallClock::set(std::chrono::floor<std::chrono::seconds>(WallClock::now()));
  const fs::path run = dir / "run.replay";
  auto recorder = std::make_unique<ReplayRecorder>(run.string(), currentReplayHeader(PRECINCT_VERSION, 0, ""));
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));

  std::vector<Visit> visits;
  std::string saved;
  for (const auto& [chapter, level] : levels) {
    SCOPED_TRACE("chapter " + std::to_string(chapter) + " level " + std::to_string(level));
    visits.push_back({chapter, level, recorder->frames()});
    AutoplayPlayer& bot = AutoplayPlayer::start(game::autoplay::Goal::Win, chapter, level);
    ASSERT_TRUE(reachLevel(bot)) << "the bot was: " << bot.doing();
    std::printf("chapter %d level %d: play began at %.1f s (frame %llu)\n", chapter, level, Engine::current().clock().unscaledTime,
                static_cast<unsigned long long>(recorder->frames()));
    std::fflush(stdout);
    runFor(kPlaySeconds);
    AutoplayPlayer::stop();
    ASSERT_TRUE(tap("/Pause")) << "no pause button";
    runFor(0.3);
    if (saved.empty()) {
      ASSERT_TRUE(tap("PausePanel/Panel/SaveReplay"));
      ASSERT_TRUE(runUntil([] { return statusLine().rfind("Replay saved: ", 0) == 0; }, 2)) << statusLine();
      saved = (dir / "data" / "replays" / statusLine().substr(std::string("Replay saved: replays/").size())).string();
      EXPECT_EQ(fs::path(saved).filename(), "chapter_" + std::to_string(chapter) + "_level_" + std::to_string(level) + "_1.replay");
      ASSERT_TRUE(fs::exists(saved));
      EXPECT_GT(ReplayReader(saved).header().leadInFrames, 0u) << "the front end leads in";
      runFor(0.5);  // the recording goes on past the save
    }
    // Out by the pause panel, as a player who has seen enough.
    ASSERT_TRUE(tap("PausePanel/Panel/Menu")) << "no main-menu button on the pause panel";
    ASSERT_TRUE(runUntil([] { return SceneManager::activeSceneIndex() == 1; }, 20)) << "the main menu did not come back";
  }
  recorder->finish(Engine::current());
  recorder.reset();
  process.stop();
  EXPECT_EQ(errors, 0);
  ASSERT_FALSE(saved.empty()) << "no level was paused to save";

  const std::string exe = std::string(PRECINCT_EXE) + " --data-dir '" + (dir / "replay-data").string() + "' --replay '";
  auto whole = precinct_test::runProgram(exe + run.string() + "'");
  EXPECT_EQ(whole.exitCode, 0) << whole.output;
  if (whole.output.find("the run ended as recorded") == std::string::npos) {
    std::smatch m;
    const std::regex parted("parted from the recording by frame ([0-9]+)");
    if (std::regex_search(whole.output, m, parted))
      ADD_FAILURE() << "the replay parted from the recording in " << levelAt(visits, std::stoull(m[1])) << ":\n" << whole.output;
    else
      ADD_FAILURE() << "the replay did not end as recorded:\n" << whole.output;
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

// A chapter of ten levels, all open: the level screen shows the newest cards, and the bot drags
// the strip to reach the first, as a player would.
TEST(LevelReplays, TheBotDragsTheLevelCardsToACardOutOfView) {
  const fs::path dir = fs::path(testing::TempDir()) / ("precinct-level-cards-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "gameplay.yaml");
    out << "objects:\n  - {name: Chapter0, components: [{type: ChapterScript, levelArray: [";
    for (int l = 0; l < 10; ++l) out << (l ? ", " : "") << "'@l" << l << "'";
    out << "]}]}\n";
  }
  game::LevelCatalogue::readFrom((dir / "gameplay.yaml").string());
  log::setEcho(false);
  std::vector<std::string> doing;
  log::addSink([&](log::Level, std::string_view line) {
    if (line.find("drag the level cards") != std::string_view::npos) doing.emplace_back(line);
  });
  precinct::registerModules();
  ProcessOptions po;
  po.headless = true;
  po.contentDir = PRECINCT_CONTENT_DIR;
  po.dataDir = (dir / "data").string();
  po.settingsFile = (dir / "no-settings.yaml").string();
  GameProcess process(po);
  process.start();
  game::GameData::UnlockLevel(0, 10);
  ASSERT_TRUE(SceneManager::loadSceneImmediately(1));
  AutoplayPlayer& bot = AutoplayPlayer::start(game::autoplay::Goal::Win, 0, 1);
  EXPECT_TRUE(runUntil([] { return SceneManager::activeSceneIndex() == 3; }, 60)) << "the bot was: " << bot.doing();
  EXPECT_FALSE(doing.empty()) << "the first card was in view: nothing to drag";
  EXPECT_EQ(game::GameManager::Instance().CurrentLevel, 1);
  AutoplayPlayer::stop();
  process.stop();
  game::LevelCatalogue::readFrom("");
  fs::remove_all(dir);
}

}  // namespace
