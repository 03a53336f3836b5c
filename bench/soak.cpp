// The long run: the autoplay player plays every level of the content one after another for a
// chosen stretch of game time, going in from the level screen like a player and back to the menu
// after each; every simulated minute one line tells how the game is holding up. Headless by
// default; --window runs the same in a window on real frame times. With --monkey it is the monkey
// instead, a seed at a time, on every scene.
//
//   soak [--minutes M] [--window] [--monkey] [--seeds N] [--first-seed S] [--level-limit SECONDS]
//        [--data-dir DIR] [--content DIR]
//
// --content plays another copy of the content (a long run goes on reading the content folder
// while it plays: give it a copy when the tree is being worked on).
//
// Columns: simulated minute, levels played, won, lost, stalled (a level that did not end within
// its limit), frames per real second over the minute, resident memory, open files, live objects
// (game objects and components), routines held, tweens running, error lines logged. Exit 1 when a
// level stalled or an error was logged.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "apps/precinct/modules.h"
#include "game/autoplay/autoplay_player.h"
#include "game/autoplay/monkey_input.h"
#include "game/state/game_data.h"
#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/routine_count.h"
#include "platform/core/scene_manager.h"
#include "platform/store/store.h"
#include "platform/tween/tween_system.h"
#ifdef PRECINCT_HAS_WINDOW
#include "platform/window/windowed_loop.h"
#endif

using namespace platform;
namespace fs = std::filesystem;
using game::autoplay::AutoplayPlayer;
using game::autoplay::Goal;
using game::autoplay::Outcome;

namespace {

constexpr double kFrame = 1.0 / 60.0;
double levelLimit = 15 * 60;  // simulated seconds a level may take before it counts as stalled (--level-limit)
constexpr int kMainMenu = 1;
constexpr int kOpenModesChapter = 3;  // the free mode and the zombie mode
constexpr double kStallSeconds = 5;  // a single frame this long (real time) counts as a stall in the monkey run

// Chapter and level number of every level file in the content (levels/chapter_C/level_L.yaml),
// in chapter then level order.
std::vector<std::pair<int, int>> contentLevels(const fs::path& content) {
  std::vector<std::pair<int, int>> out;
  const std::regex chapter("chapter_([0-9]+)"), level("level_([0-9]+)\\.yaml");
  std::error_code ec;
  for (const auto& c : fs::directory_iterator(content / "levels", ec)) {
    std::smatch cm;
    const std::string cn = c.path().filename().string();
    if (!c.is_directory() || !std::regex_match(cn, cm, chapter)) continue;
    for (const auto& l : fs::directory_iterator(c.path(), ec)) {
      std::smatch lm;
      const std::string ln = l.path().filename().string();
      if (std::regex_match(ln, lm, level)) out.emplace_back(std::stoi(cm[1]), std::stoi(lm[1]));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

long residentKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

int openFiles() {
  int n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

struct Tally {
  int played = 0, won = 0, lost = 0, stalled = 0, errors = 0;
};

class Report {
 public:
  void header() {
    std::printf("%6s %7s %5s %5s %7s %7s %9s %5s %8s %8s %6s %6s\n", "minute", "levels", "won", "lost", "stalled", "fps",
                "rss_kb", "files", "objects", "routines", "tweens", "errors");
    std::fflush(stdout);
  }
  // Prints a line for every simulated minute that has passed since the last.
  void tick(const Tally& t) {
    const double now = Engine::current().clock().unscaledTime;
    ++frames_;
    if (now < nextMinute_ * 60) return;
    auto wall = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(wall - lastWall_).count();
    std::printf("%6d %7d %5d %5d %7d %7.0f %9ld %5d %8zu %8zu %6d %6d\n", nextMinute_, t.played, t.won, t.lost, t.stalled,
                seconds > 0 ? frames_ / seconds : 0.0, residentKb(), openFiles(), Object::liveCount(), routinesAtFrameEnd(),
                tween::TweenSystem::get().activeCount(), t.errors);
    std::fflush(stdout);
    lastWall_ = wall;
    frames_ = 0;
    ++nextMinute_;
  }

 private:
  int nextMinute_ = 1;
  long frames_ = 0;
  std::chrono::steady_clock::time_point lastWall_ = std::chrono::steady_clock::now();
};

// The campaign run, one frame at a time: called after every frame, it starts the next level once
// the bot is done with the last; false when the time is up.
class Campaign {
 public:
  Campaign(std::vector<std::pair<int, int>> levels, double end, Tally& t) : levels_(std::move(levels)), end_(end), t_(t) {}

  bool afterFrame() {
    Engine& engine = Engine::current();
    const double now = engine.clock().unscaledTime;
    if (!bot_) {
      if (now >= end_) return false;
      begin();
      return true;
    }
    const bool ended = bot_->outcome() != Outcome::Playing && SceneManager::activeSceneIndex() == kMainMenu;
    if (!ended && now < end_ && now - began_ < levelLimit) return true;
    if (!ended && now >= end_) return false;  // the time ran out mid-level: not counted
    ++t_.played;
    const auto [chapter, level] = levels_[next_ % levels_.size()];
    if (!ended) {
      ++t_.stalled;
      std::fprintf(stderr, "soak: chapter %d level %d did not end in %.0f s; the bot was: %s\n", chapter, level, levelLimit,
                   bot_->doing().c_str());
      SceneManager::loadScene(kMainMenu);
    } else if (bot_->outcome() == Outcome::Won) {
      ++t_.won;
    } else {
      ++t_.lost;
      std::fprintf(stderr, "soak: chapter %d level %d lost%s\n", chapter, level, goal() == Goal::Lose ? " (as meant)" : "");
    }
    ++next_;
    bot_ = nullptr;
    return now < end_;
  }

  void stop() { AutoplayPlayer::stop(); }

 private:
  // Every third level it sets out to lose, so the failure screens and their ways out are played too.
  // The open modes have no win to play for: the bot stands its ground there until it falls or
  // gives up from the pause panel, as a player ends them.
  Goal goal() const {
    if (levels_[next_ % levels_.size()].first == kOpenModesChapter) return Goal::Lose;
    return next_ % 3 == 2 ? Goal::Lose : Goal::Win;
  }
  void begin() {
    const auto [chapter, level] = levels_[next_ % levels_.size()];
    // The level open and the newest open one of its chapter, as for a player who has just reached
    // it: the level screen shows a chapter's cards from the newest open one, and with every level
    // of a long chapter open its first cards are out of reach.
    game::GameData::UnlockChapter(chapter);
    platform::Store::setInt("UNLOCK_STATUS_CHAPTER_" + std::to_string(chapter), 1);  // a chapter that opens on a timer
    game::GameData::UnlockLevel(chapter, level);
    bot_ = &AutoplayPlayer::start(goal(), chapter, level);
    began_ = Engine::current().clock().unscaledTime;
  }

  std::vector<std::pair<int, int>> levels_;
  double end_;
  Tally& t_;
  std::size_t next_ = 0;
  AutoplayPlayer* bot_ = nullptr;
  double began_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  double minutes = 60;
  bool monkey = false, window = false;
  int seeds = 20, firstSeed = 1;
  fs::path dir = fs::temp_directory_path() / ("precinct-soak-" + std::to_string(::getpid()));
  fs::path content = PRECINCT_CONTENT_DIR;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "soak: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--minutes") minutes = std::atof(value().c_str());
    else if (a == "--monkey") monkey = true;
    else if (a == "--window") window = true;
    else if (a == "--seeds") seeds = std::atoi(value().c_str());
    else if (a == "--first-seed") firstSeed = std::atoi(value().c_str());
    else if (a == "--data-dir") dir = value();
    else if (a == "--content") content = value();
    else if (a == "--level-limit") levelLimit = std::atof(value().c_str());
    else {
      std::cerr << "usage: soak [--minutes M] [--window] [--monkey] [--seeds N] [--first-seed S] [--level-limit SECONDS] "
                   "[--data-dir DIR] [--content DIR]\n";
      return 2;
    }
  }
  if (!(minutes > 0) || seeds < 1 || firstSeed < 0 || !(levelLimit > 0)) {
    std::cerr << "soak: --minutes and --level-limit need a positive number, --seeds a whole number from 1, --first-seed one "
                 "from 0\n";
    return 2;
  }
#ifndef PRECINCT_HAS_WINDOW
  if (window) {
    std::cerr << "soak: --window: this build has no windowed front\n";
    return 2;
  }
#endif
  const auto levels = contentLevels(content);
  if (!monkey && levels.empty()) {
    std::cerr << "soak: no levels under " << (content / "levels").string() << "\n";
    return 2;
  }
  fs::create_directories(dir);
  log::setEcho(false);
  Tally t;
  log::addSink([&t](log::Level level, std::string_view line) {
    if (level == log::Level::Error) {
      ++t.errors;
      std::fprintf(stderr, "soak: error logged: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  });
  precinct::registerModules();
  ProcessOptions po;
  po.headless = !window;
  if (window) po.screen = {1280, 720, 96};
  po.contentDir = content.string();
  po.dataDir = (dir / "data").string();
  po.settingsFile = (dir / "no-settings.yaml").string();
  GameProcess process(po);
  process.start();
  Engine& engine = Engine::current();
  const double end = minutes * 60;
  Report report;
  if (!SceneManager::loadSceneImmediately(0)) return 2;

  if (monkey) {
    // Each seed gets an equal share of the time, spread over every scene of the build.
    const int scenes = static_cast<int>(engine.scenes().build.size());
    const double perScene = end / seeds / scenes;
    std::printf("monkey: seeds %d to %d, %d scenes, %.0f simulated seconds a scene\n", firstSeed, firstSeed + seeds - 1, scenes,
                perScene);
    report.header();
    long taps = 0, keys = 0, holds = 0;
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
      game::autoplay::MonkeyInput& m = game::autoplay::MonkeyInput::start(static_cast<uint64_t>(seed));
      const int errorsBefore = t.errors;
      double slowest = 0;  // real seconds of the seed's slowest frame: a stall shows here
      for (int s = 0; s < scenes; ++s) {
        if (!SceneManager::loadSceneImmediately(s)) continue;  // a scene not in the build yet
        const double until = engine.clock().unscaledTime + perScene;
        while (engine.clock().unscaledTime < until) {
          const auto before = std::chrono::steady_clock::now();
          engine.frame(kFrame);
          slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
          report.tick(t);
        }
      }
      if (slowest > kStallSeconds) ++t.stalled;
      std::printf("monkey: seed %d: %d taps, %d keys, %d holds, %d error lines, slowest frame %.3f s%s\n", seed, m.taps(), m.keys(),
                  m.holds(), t.errors - errorsBefore, slowest, slowest > kStallSeconds ? " (a stall)" : "");
      std::fflush(stdout);
      taps += m.taps();
      keys += m.keys();
      holds += m.holds();
      game::autoplay::MonkeyInput::stop();
    }
    std::printf("monkey: seeds %d to %d, %ld taps, %ld keys, %ld holds, %d error lines, %d seeds with a stall\n", firstSeed,
                firstSeed + seeds - 1, taps, keys, holds, t.errors, t.stalled);
    process.stop();
    return t.errors == 0 && t.stalled == 0 ? 0 : 1;
  }

  std::printf("soak: %zu levels, %.0f simulated minutes, %s\n", levels.size(), minutes, window ? "in a window" : "headless");
  report.header();
  Campaign campaign(levels, end, t);
#ifdef PRECINCT_HAS_WINDOW
  if (window) {
    window::WindowOptions w;
    w.afterFrame = [&](double) {
      report.tick(t);
      if (!campaign.afterFrame()) App::quit();
    };
    window::runWindowed(w);
  } else
#endif
  {
    do {
      engine.frame(kFrame);
      report.tick(t);
    } while (campaign.afterFrame());
  }
  campaign.stop();
  std::printf("soak: %.1f simulated minutes, %d levels, %d won, %d lost, %d stalled, %d error lines\n",
              engine.clock().unscaledTime / 60, t.played, t.won, t.lost, t.stalled, t.errors);
  process.stop();
  return t.stalled == 0 && t.errors == 0 ? 0 : 1;
}
