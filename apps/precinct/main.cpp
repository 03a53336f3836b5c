// precinct: the game. With a display it opens a window; --headless runs the same game on a
// simulated clock, and --script drives a headless run from a scenario file (drawn in a window
// with --window).
#include <iostream>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "platform/app/command_line.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#ifdef PRECINCT_HAS_WINDOW
#include "platform/window/windowed_loop.h"
#include "platform/window/windowed_script.h"
#endif

int main(int argc, char** argv) {
  using namespace platform;
  ProcessOptions defaults;
  defaults.contentDir = defaultContentDir(argv[0]);
  defaults.dataDir = defaultDataDir();
  defaults.settingsFile = defaultSettingsFile();
  CommandLine cl;
  try {
    cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), defaults);
  } catch (const UsageError& e) {
    std::cerr << "precinct: " << e.what() << "\n" << kUsage;
    return 2;
  }
  if (cl.action == CommandLine::Action::Help) {
    std::cout << kUsage;
    return 0;
  }
  if (cl.action == CommandLine::Action::Version) {
    std::cout << "precinct " << PRECINCT_VERSION << "\n";
    return 0;
  }
  ProcessOptions opts = cl.process;
  const std::string& script = cl.script;
  bool headless = cl.headless && !cl.window;
  // A script in a window is the headless game drawn: the game side stays headless.
  const bool scriptWindow = !script.empty() && cl.window;
  const bool fullscreen = cl.fullscreen;
  const int scene = cl.scene;
  const double quitAfter = cl.quitAfter, screenshotAt = cl.screenshotAt;
  const std::string& screenshotFile = cl.screenshotFile;

#ifdef PRECINCT_HAS_WINDOW
  if (!headless && !window::displayAvailable()) {
    if (cl.window) {
      std::cerr << "precinct: --window: no display answers (DISPLAY or WAYLAND_DISPLAY unset, or SDL's video does not start)\n";
      return 2;
    }
    std::cerr << "precinct: no display available; running headless\n";
    headless = true;
  }
#else
  if (cl.window) {
    std::cerr << "precinct: --window: this build has no windowed front\n";
    return 2;
  }
  if (!headless) {
    std::cerr << "precinct: this build has no windowed front; running headless\n";
    headless = true;
  }
#endif
  opts.headless = headless || scriptWindow;
  if (!headless && !cl.screenGiven) opts.screen = {1280, 720, 96};

  precinct::registerModules();
  if (cl.now) WallClock::set(*cl.now);
  GameProcess process(opts);
  try {
    process.start();
  } catch (const std::exception& e) {
    std::cerr << "precinct: " << e.what() << "\n";
    return 2;
  }

#ifdef PRECINCT_HAS_WINDOW
  if (scriptWindow) {
    window::ScriptWindowOptions w;
    w.speed = cl.scriptSpeed;
    int rc = window::runScriptWindowed(process, script, w);
    process.stop();
    return rc;
  }
#endif
  if (!script.empty()) {
    scenario::Runner runner(process);
    int rc = runner.runFile(script);
    process.stop();
    return rc;
  }

  if (cl.sceneFile.empty()) {
    try {
      checkStartScene(scene, Engine::current().scenes().build);
    } catch (const UsageError& e) {
      std::cerr << "precinct: " << e.what() << "\n" << kUsage;
      process.stop();
      return 2;
    }
  }
  bool loaded = cl.sceneFile.empty() ? SceneManager::loadSceneImmediately(scene) : loadSceneFileImmediately(cl.sceneFile);
  if (!loaded) {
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
