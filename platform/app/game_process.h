#pragma once
// One run of the game as a process sees it: seed, engine, scene loader, assets, build list and
// started modules. The scenario runner stops and starts it to simulate a relaunch.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/app.h"
#include "platform/core/engine.h"

namespace platform {

struct ProcessOptions {
  std::string contentDir;
  std::string dataDir;
  std::string settingsFile;
  uint64_t seed = 0;
  Screen screen;
  bool headless = true;
};

class GameProcess {
 public:
  explicit GameProcess(ProcessOptions options);
  ~GameProcess();
  // Creates the engine and starts the modules; throws std::runtime_error on bad content.
  void start();
  // Stops the modules and tears the engine down (every object gets onDisable/onDestroy).
  void stop();
  bool running() const { return engine_ != nullptr; }
  const ProcessOptions& options() const { return options_; }

 private:
  ProcessOptions options_;
  std::unique_ptr<Engine> engine_;
};

// Starts in a scene file that need not be in the build (a developer's look at a scene, such as
// the city): the file joins the end of the build list under its file name, so the shipped
// scenes keep their build indices, and loads now. A file already in the build loads under its
// own index. False, with the reason logged, when the file is missing or does not load.
bool loadSceneFileImmediately(const std::string& file);

// Where the shipped content is when no --content is given: beside the executable, or the
// source tree the build came from.
std::string defaultContentDir(const char* argv0);
// ~/.local/share/precinct (XDG_DATA_HOME) and ~/.config/precinct/settings.yaml (XDG_CONFIG_HOME).
std::string defaultDataDir();
std::string defaultSettingsFile();

}  // namespace platform
