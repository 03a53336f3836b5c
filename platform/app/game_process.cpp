/*
 * Starts and stops one run of the game, loads a scene file by path and works out the default
 * folders. start() sets up App, the log, the settings and the random seed first, then the engine,
 * the scene loader and the assets, and the modules last; stop() takes the modules down before the
 * engine. One object can go through several runs, since engine_ alone tells whether a run is on.
 */
#include "platform/app/game_process.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/app/settings.h"
#include "platform/core/assets.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/scene_file/scene_loader.h"

namespace fs = std::filesystem;

namespace platform {

GameProcess::GameProcess(ProcessOptions options) : options_(std::move(options)) {}

GameProcess::~GameProcess() {
  if (running()) stop();
}

void GameProcess::start() {
  if (running()) return;
  std::error_code ec;
  // Checked before any global state is touched, so a bad folder throws with no run begun. A path
  // that exists but is not a folder leaves ec clear and is reported as missing.
  if (!fs::is_directory(options_.contentDir, ec)) {
    bool absent = !ec || ec == std::errc::no_such_file_or_directory;
    throw std::runtime_error("the content folder " + options_.contentDir + (absent ? " is missing" : " cannot be read: " + ec.message()));
  }
  App::setHeadless(options_.headless);
  App::setScreen(options_.screen);
  App::setDataDir(options_.dataDir);
  App::clearQuit();
  log::openFile((fs::path(options_.dataDir) / "precinct.log").string());
  Settings::load(options_.settingsFile);
  Random::seed(options_.seed);
  engine_ = std::make_unique<Engine>();
  scene_file::install();
  Assets::clear();
  Assets::load(options_.contentDir);
  if (fs::exists(fs::path(options_.contentDir) / "scenes" / "build.yaml", ec))
    SceneManager::setBuildList(scene_file::readBuildList(options_.contentDir));
  App::startModules();
}

void GameProcess::stop() {
  if (!running()) return;
  // The wall clock runs on across a relaunch: keep its reading over the engine's new clock.
  auto wall = WallClock::now();
  App::stopModules();
  engine_.reset();
  // Closed after the engine is gone, so that messages logged during its teardown still reach the
  // file.
  log::closeFile();
  WallClock::set(wall);
}

bool loadSceneFileImmediately(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    std::string why = ec && ec != std::errc::no_such_file_or_directory ? "cannot be read: " + ec.message()
                      : fs::exists(file, ec)                                  ? std::string("is not a file")
                                                                              : std::string("is missing");
    log::errorf("the scene file {} {}", file, why);
    return false;
  }
  fs::path path = fs::weakly_canonical(fs::absolute(file), ec);
  if (ec) path = fs::absolute(file);
  std::vector<BuildEntry>& build = Engine::current().scenes().build;
  for (std::size_t i = 0; i < build.size(); ++i) {
    std::error_code same;
    // An entry whose file cannot be compared sets same and yields false, so the search goes on
    // instead of throwing.
    if (!build[i].file.empty() && fs::equivalent(build[i].file, path, same)) return SceneManager::loadSceneImmediately(static_cast<int>(i));
  }
  // With five entries in the list the new one loads as index 5; loading the same file again finds
  // it in the loop above.
  build.push_back({path.stem().string(), path.string(), {}});
  return SceneManager::loadSceneImmediately(static_cast<int>(build.size()) - 1);
}

std::string defaultContentDir(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  // The folder beside the executable wins over the installed share folder, and either counts only
  // if it holds scenes/build.yaml.
  for (fs::path candidate : {exe.parent_path() / "content", exe.parent_path() / ".." / "share" / "precinct" / "content"})
    if (fs::exists(candidate / "scenes" / "build.yaml", ec)) {
      fs::path tidy = fs::weakly_canonical(candidate, ec);
      return (ec ? candidate : tidy).string();
    }
#ifdef PRECINCT_SOURCE_CONTENT
  return PRECINCT_SOURCE_CONTENT;
#else
  return "content";
#endif
}

static std::string xdg(const char* var, const char* fallbackUnderHome) {
  // A variable set to an empty text counts as unset. With HOME=/home/u and no XDG_DATA_HOME,
  // defaultDataDir() gives /home/u/.local/share/precinct.
  if (const char* v = std::getenv(var); v && *v) return v;
  const char* home = std::getenv("HOME");
  return (fs::path(home ? home : ".") / fallbackUnderHome).string();
}

std::string defaultDataDir() { return (fs::path(xdg("XDG_DATA_HOME", ".local/share")) / "precinct").string(); }
std::string defaultSettingsFile() {
  return (fs::path(xdg("XDG_CONFIG_HOME", ".config")) / "precinct" / "settings.yaml").string();
}

}  // namespace platform
