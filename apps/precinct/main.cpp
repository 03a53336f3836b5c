// precinct: the game. With a display it opens a window; --headless runs the same game on a
// simulated clock, and --script drives a headless run from a scenario file.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#ifdef PRECINCT_HAS_WINDOW
#include "platform/window/windowed_loop.h"
#endif

namespace {

const char* kUsage = R"(usage: precinct [options]
  --headless             run without a window or audio device, on a simulated clock
  --script FILE          run a scenario script headless; exit 0 passed, 1 failed, 2 script error
  --data-dir DIR         progress and log location (default ~/.local/share/precinct)
  --settings FILE        settings file (default ~/.config/precinct/settings.yaml)
  --content DIR          game content (default: the content folder beside the program or its source)
  --seed N               seed of the game's random numbers (default 0)
  --scene N              build index to start in (default 0)
  --now ISO-8601         set the wall clock, e.g. 2026-12-22T10:00:00Z
  --screen WxH@DPI       screen size and density (headless default 1920x1080@480)
  --quit-after SECONDS   end the run after this many real seconds
  --fullscreen           start fullscreen (windowed)
  --screenshot-at SECONDS FILE   write a PNG of the window (windowed)
  --help, --version
)";

[[noreturn]] void usageError(const std::string& what) {
  std::cerr << "precinct: " << what << "\n" << kUsage;
  std::exit(2);
}

double number(const std::string& flag, const std::string& v) {
  try {
    std::size_t used = 0;
    double d = std::stod(v, &used);
    if (used == v.size()) return d;
  } catch (const std::exception&) {
  }
  usageError(flag + " needs a number, not '" + v + "'");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace platform;
  std::vector<std::string> args(argv + 1, argv + argc);
  ProcessOptions opts;
  opts.contentDir = defaultContentDir(argv[0]);
  opts.dataDir = defaultDataDir();
  opts.settingsFile = defaultSettingsFile();
  bool headless = false, fullscreen = false, screenGiven = false;
  std::string script, screenshotFile;
  int scene = 0;
  double quitAfter = -1, screenshotAt = -1;
  std::optional<WallClock::TimePoint> now;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) usageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      std::cout << "precinct " << PRECINCT_VERSION << "\n";
      return 0;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--script") {
      script = value();
      headless = true;
    } else if (a == "--data-dir") {
      opts.dataDir = value();
    } else if (a == "--settings") {
      opts.settingsFile = value();
    } else if (a == "--content") {
      opts.contentDir = value();
    } else if (a == "--seed") {
      double d = number(a, value());
      if (d < 0) usageError("--seed needs a number of 0 or more");
      opts.seed = static_cast<uint64_t>(d);
    } else if (a == "--scene") {
      scene = static_cast<int>(number(a, value()));
    } else if (a == "--now") {
      std::string v = value();
      now = WallClock::parse(v);
      if (!now) usageError("--now needs an ISO-8601 moment such as 2026-12-22T10:00:00Z, not '" + v + "'");
    } else if (a == "--screen") {
      std::string v = value();
      int w = 0, h = 0;
      float dpi = 0;
      if (std::sscanf(v.c_str(), "%dx%d@%f", &w, &h, &dpi) != 3 || w <= 0 || h <= 0 || dpi <= 0)
        usageError("--screen needs WxH@DPI such as 1920x1080@480, not '" + v + "'");
      opts.screen = {w, h, dpi};
      screenGiven = true;
    } else if (a == "--quit-after") {
      quitAfter = number(a, value());
    } else if (a == "--fullscreen") {
      fullscreen = true;
    } else if (a == "--screenshot-at") {
      screenshotAt = number(a, value());
      screenshotFile = value();
    } else {
      usageError("unknown option '" + a + "'");
    }
  }

#ifdef PRECINCT_HAS_WINDOW
  if (!headless && !window::displayAvailable()) {
    std::cerr << "precinct: no display available; running headless\n";
    headless = true;
  }
#else
  if (!headless) {
    std::cerr << "precinct: this build has no windowed front; running headless\n";
    headless = true;
  }
#endif
  opts.headless = headless;
  if (!headless && !screenGiven) opts.screen = {1280, 720, 96};

  precinct::registerModules();
  if (now) WallClock::set(*now);
  GameProcess process(opts);
  try {
    process.start();
  } catch (const std::exception& e) {
    std::cerr << "precinct: " << e.what() << "\n";
    return 2;
  }

  if (!script.empty()) {
    scenario::Runner runner(process);
    int rc = runner.runFile(script);
    process.stop();
    return rc;
  }

  if (!SceneManager::loadSceneImmediately(scene)) {
    process.stop();
    return 2;
  }
#ifdef PRECINCT_HAS_WINDOW
  if (!headless) {
    window::WindowOptions w;
    w.fullscreen = fullscreen;
    w.screenshotAt = screenshotAt;
    w.screenshotFile = screenshotFile;
    w.quitAfter = quitAfter;
    int rc = window::runWindowed(w);
    process.stop();
    return rc;
  }
#else
  (void)fullscreen;
  (void)screenshotAt;
#endif
  // Headless without a script: run until the game quits or the time is up (10 s by default).
  double limit = quitAfter > 0 ? quitAfter : 10.0;
  Engine& engine = Engine::current();
  int lastScene = SceneManager::activeSceneIndex();
  log::infof("headless run: scene {} ({}), {} s", lastScene, SceneManager::activeSceneName(), limit);
  while (!App::quitRequested() && engine.clock().unscaledTime < limit) {
    engine.frame(1.0 / 60.0);
    if (SceneManager::activeSceneIndex() != lastScene) {
      lastScene = SceneManager::activeSceneIndex();
      log::infof("scene {} ({}) at {:.2f} s", lastScene, SceneManager::activeSceneName(), engine.clock().unscaledTime);
    }
  }
  process.stop();
  return 0;
}
