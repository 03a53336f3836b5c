// The long run: the autoplay player plays the levels one after another, headless, for a chosen
// stretch of game time, going in from the level screen like a player and back to the menu after
// each; every simulated minute one line tells how the game is holding up. With --monkey it is the
// monkey instead, a seed at a time, on every scene.
//
//   soak [--minutes M] [--monkey] [--seeds N] [--data-dir DIR]
//
// Columns: simulated minute, levels played, won, lost, stalled (a level that did not end within
// its limit), frames per real second over the minute, resident memory, open files, live objects
// (game objects and components), tweens running, error lines logged. Exit 1 when a level stalled or
// an error was logged.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

#include "apps/precinct/modules.h"
#include "game/autoplay/autoplay_player.h"
#include "game/autoplay/monkey_input.h"
#include "platform/app/game_process.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/scene_manager.h"
#include "platform/tween/tween_system.h"

using namespace platform;
namespace fs = std::filesystem;
using game::autoplay::AutoplayPlayer;
using game::autoplay::Goal;
using game::autoplay::Outcome;

namespace {

// Chapter and level of every level in the content, played in turn.
const std::pair<int, int> kLevels[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 1}, {5, 1}, {6, 1}};
constexpr double kFrame = 1.0 / 60.0;
constexpr double kLevelLimit = 15 * 60;  // simulated seconds a level may take before it counts as stalled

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
  void header(const char* first) {
    std::printf("%6s %7s %5s %5s %7s %7s %9s %5s %8s %6s %6s\n", first, "levels", "won", "lost", "stalled", "fps", "rss_kb",
                "files", "objects", "tweens", "errors");
    std::fflush(stdout);
  }
  // Prints a line for every simulated minute that has passed since the last.
  void tick(const Tally& t) {
    const double now = Engine::current().clock().unscaledTime;
    ++frames_;
    if (now < nextMinute_ * 60) return;
    auto wall = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(wall - lastWall_).count();
    std::printf("%6d %7d %5d %5d %7d %7.0f %9ld %5d %8zu %6d %6d\n", nextMinute_, t.played, t.won, t.lost, t.stalled,
                seconds > 0 ? frames_ / seconds : 0.0, residentKb(), openFiles(), Object::liveCount(),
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

}  // namespace

int main(int argc, char** argv) {
  double minutes = 60;
  bool monkey = false;
  int seeds = 20;
  fs::path dir = fs::temp_directory_path() / ("precinct-soak-" + std::to_string(::getpid()));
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
    else if (a == "--seeds") seeds = std::atoi(value().c_str());
    else if (a == "--data-dir") dir = value();
    else {
      std::cerr << "usage: soak [--minutes M] [--monkey] [--seeds N] [--data-dir DIR]\n";
      return 2;
    }
  }
  if (!(minutes > 0) || seeds < 1) {
    std::cerr << "soak: --minutes needs a positive number and --seeds a whole number from 1\n";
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
  po.headless = true;
  po.contentDir = PRECINCT_CONTENT_DIR;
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
    std::printf("monkey: %d seeds, %d scenes, %.0f simulated seconds a scene\n", seeds, scenes, perScene);
    report.header("minute");
    long taps = 0, keys = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
      game::autoplay::MonkeyInput& m = game::autoplay::MonkeyInput::start(static_cast<uint64_t>(seed));
      for (int s = 0; s < scenes; ++s) {
        if (!SceneManager::loadSceneImmediately(s)) continue;  // a scene not in the build yet
        const double until = engine.clock().unscaledTime + perScene;
        while (engine.clock().unscaledTime < until) {
          engine.frame(kFrame);
          report.tick(t);
        }
      }
      taps += m.taps();
      keys += m.keys();
      game::autoplay::MonkeyInput::stop();
    }
    std::printf("monkey: seeds 1 to %d, %ld taps, %ld keys, %d error lines\n", seeds, taps, keys, t.errors);
    process.stop();
    return t.errors == 0 ? 0 : 1;
  }

  report.header("minute");
  for (int i = 0; engine.clock().unscaledTime < end; ++i) {
    const auto [chapter, level] = kLevels[i % std::size(kLevels)];
    // Every third level it sets out to lose, so the failure screens and their ways out are played too.
    const Goal goal = i % 3 == 2 ? Goal::Lose : Goal::Win;
    AutoplayPlayer& bot = AutoplayPlayer::start(goal, chapter, level);
    const double began = engine.clock().unscaledTime;
    bool ended = false;
    while (engine.clock().unscaledTime - began < kLevelLimit && engine.clock().unscaledTime < end) {
      engine.frame(kFrame);
      report.tick(t);
      if (bot.outcome() != Outcome::Playing && SceneManager::activeSceneIndex() == 1) {
        ended = true;
        break;
      }
    }
    if (!ended && engine.clock().unscaledTime >= end) break;  // the time ran out mid-level: not counted
    ++t.played;
    if (!ended) {
      ++t.stalled;
      std::fprintf(stderr, "soak: chapter %d level %d did not end in %.0f s; the bot was: %s\n", chapter, level, kLevelLimit,
                   bot.doing().c_str());
      if (!SceneManager::loadSceneImmediately(1)) break;
    } else if (bot.outcome() == Outcome::Won) {
      ++t.won;
    } else {
      ++t.lost;
    }
  }
  AutoplayPlayer::stop();
  std::printf("soak: %.0f simulated minutes, %d levels, %d won, %d lost, %d stalled, %d error lines\n", minutes, t.played, t.won,
              t.lost, t.stalled, t.errors);
  process.stop();
  return t.stalled == 0 && t.errors == 0 ? 0 : 1;
}
