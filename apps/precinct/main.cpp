// precinct: the game. With a display it opens a window; --headless runs the same game on a
// simulated clock, and --script drives a headless run from a scenario file (drawn in a window
// with --window).
#include <filesystem>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "game/autoplay/autoplay_player.h"
#include "platform/app/app.h"
#include "platform/app/replay.h"
#include "platform/app/command_line.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#ifdef PRECINCT_HAS_WINDOW
#include "game/autoplay/device_translator.h"
#include "platform/window/sdl_device_events.h"
#include "platform/window/windowed_loop.h"
#include "platform/window/windowed_replay.h"
#include "platform/window/windowed_script.h"
#endif

namespace {

// The autoplay player has its outcome and is back on the main menu.
bool autoplayDone() {
  auto* bot = game::autoplay::AutoplayPlayer::current();
  return bot && bot->outcome() != game::autoplay::Outcome::Playing && platform::SceneManager::activeSceneIndex() == 1;
}

int reportAutoplay(bool wantWin) {
  auto* bot = game::autoplay::AutoplayPlayer::current();
  if (!bot) return 1;
  const game::autoplay::Outcome o = bot->outcome();
  std::cout << "autoplay: " << game::autoplay::toString(o) << " after " << bot->seconds() << " simulated seconds\n";
  const bool asked = o == (wantWin ? game::autoplay::Outcome::Won : game::autoplay::Outcome::Lost);
  if (!asked) std::cout << "autoplay: it was trying to: " << bot->doing() << "\n";
  return asked ? 0 : 1;
}

int playReplay(platform::GameProcess& process, platform::ReplayReader& reader, const std::string& file, bool window) {
  using namespace platform;
  const ReplayHeader& h = reader.header();
  applyReplayStart(h);
  bool loaded = h.sceneFile.empty() ? SceneManager::loadSceneImmediately(h.startScene) : loadSceneFileImmediately(h.sceneFile);
  if (!loaded) {
    process.stop();
    return 2;
  }
  int rc = 0;
  try {
    ReplayOutcome o;
#ifdef PRECINCT_HAS_WINDOW
    if (window) {
      window::runReplayWindowed(reader, std::filesystem::path(file).filename().string(), {}, o);
    } else
#endif
    {
      (void)file;
      (void)window;
      ReplayPlayer player(reader);
      while (player.step(Engine::current())) {
      }
      o = player.outcome(Engine::current());
    }
    std::cout << "replay: " << o.message << "\n";
    rc = o.matched ? 0 : 1;
  } catch (const ReplayError& e) {
    std::cerr << "precinct: " << e.what() << "\n";
    rc = 2;
  }
  process.stop();
  return rc;
}

}  // namespace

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

  // A replay starts where its recording did, on a scratch data directory and with no settings
  // file of its own, so neither the player's progress nor their settings are touched or used.
  std::unique_ptr<ReplayReader> replay;
  if (!cl.replayFile.empty()) {
    try {
      replay = std::make_unique<ReplayReader>(cl.replayFile);
    } catch (const ReplayError& e) {
      std::cerr << "precinct: " << e.what() << "\n";
      return 2;
    }
    const ReplayHeader& h = replay->header();
    if (h.build != PRECINCT_VERSION)
      std::cerr << "precinct: " << cl.replayFile << " was recorded by version " << h.build << ", this is " << PRECINCT_VERSION
                << "; it may part from the recording\n";
    opts.seed = h.seed;
    opts.headless = h.headless;  // the game side runs as it did when recorded, drawn or not
    opts.screen = {h.width, h.height, static_cast<float>(h.dpi)};
    if (!cl.dataDirGiven) {
      opts.dataDir = (std::filesystem::temp_directory_path() / ("precinct-replay-" + std::to_string(::getpid()))).string();
      std::filesystem::remove_all(opts.dataDir);
    }
    opts.settingsFile = (std::filesystem::path(opts.dataDir) / "no-settings.yaml").string();
  }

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

  if (replay) return playReplay(process, *replay, cl.replayFile, cl.window);

  if (cl.sceneFile.empty()) {
    try {
      checkStartScene(scene, Engine::current().scenes().build);
    } catch (const UsageError& e) {
      std::cerr << "precinct: " << e.what() << "\n" << kUsage;
      process.stop();
      return 2;
    }
  }
  // The asked level is played whether or not this data directory has reached it yet. Opened
  // before the recording starts: the store a replay starts from must be the one the run had.
  if (!cl.autoplay.empty()) game::autoplay::AutoplayPlayer::openLevel(cl.autoplayChapter, cl.autoplayLevel);
  // Every run is recorded: to --record's file, or else to replays/session.replay in the data
  // directory (the last run's, replaced at each start), which the pause panel saves levels from.
  std::unique_ptr<ReplayRecorder> recorder;
  {
    // The run's wall clock from here on follows the game's own real clock from a whole second,
    // which the replay sets up the same way, so clock-driven screens repeat exactly.
    WallClock::set(std::chrono::floor<std::chrono::seconds>(WallClock::now()));
    const bool asked = !cl.recordFile.empty();
    const std::string file =
        asked ? cl.recordFile : (std::filesystem::path(App::dataDir()) / "replays" / "session.replay").string();
    try {
      recorder = std::make_unique<ReplayRecorder>(file, currentReplayHeader(PRECINCT_VERSION, scene, cl.sceneFile));
    } catch (const ReplayError& e) {
      if (asked) {
        std::cerr << "precinct: " << e.what() << "\n";
        process.stop();
        return 2;
      }
      log::warnf("{}; this run is not recorded and its levels cannot be saved as replays", e.what());
    }
  }
  auto finish = [&](int rc) {
    if (recorder) recorder->finish(Engine::current());
    process.stop();
    return rc;
  };
  bool loaded = cl.sceneFile.empty() ? SceneManager::loadSceneImmediately(scene) : loadSceneFileImmediately(cl.sceneFile);
  if (!loaded) return finish(2);
  if (!cl.autoplay.empty()) {
    game::autoplay::AutoplayPlayer::start(cl.autoplay == "win" ? game::autoplay::Goal::Win : game::autoplay::Goal::Lose,
                                          cl.autoplayChapter, cl.autoplayLevel);
  }
#ifdef PRECINCT_HAS_WINDOW
  if (!headless) {
    window::WindowOptions w;
    w.fullscreen = fullscreen;
    w.touch = cl.touch;
    if (cl.touch && cl.screenGiven)
      window::fitWindowToScreen(opts.screen.width, opts.screen.height, 1280, 800, w.width, w.height);
    w.screenshotAt = screenshotAt;
    w.screenshotFile = screenshotFile;
    w.quitAfter = quitAfter;
    if (!cl.autoplay.empty()) w.afterFrame = [](double) {
        if (autoplayDone()) App::quit();
      };
    // The bot on a person's devices: its wishes go onto SDL's queue as their events.
    std::unique_ptr<window::SdlDeviceEvents> devices;
    if (!cl.autoplayVia.empty()) {
      devices = std::make_unique<window::SdlDeviceEvents>();
      if (auto* bot = game::autoplay::AutoplayPlayer::current())
        bot->sendThroughDevices(*game::autoplay::viaFromName(cl.autoplayVia), *devices);
    }
    int rc = window::runWindowed(w);
    if (!cl.autoplay.empty()) rc = reportAutoplay(cl.autoplay == "win");
    if (devices) game::autoplay::AutoplayPlayer::stop();
    return finish(rc);
  }
#else
  (void)fullscreen;
  (void)screenshotAt;
#endif
  // Headless without a script: run until the game quits or the time is up (10 s by default;
  // an autoplay run has 15 minutes to finish its level).
  double limit = quitAfter > 0 ? quitAfter : (cl.autoplay.empty() ? 10.0 : 900.0);
  Engine& engine = Engine::current();
  int lastScene = SceneManager::activeSceneIndex();
  log::infof("headless run: scene {} ({}), {} s", lastScene, SceneManager::activeSceneName(), limit);
  while (!App::quitRequested() && engine.clock().unscaledTime < limit && !autoplayDone()) {
    engine.frame(1.0 / 60.0);
    if (SceneManager::activeSceneIndex() != lastScene) {
      lastScene = SceneManager::activeSceneIndex();
      log::infof("scene {} ({}) at {:.2f} s", lastScene, SceneManager::activeSceneName(), engine.clock().unscaledTime);
    }
  }
  return finish(cl.autoplay.empty() ? 0 : reportAutoplay(cl.autoplay == "win"));
}
