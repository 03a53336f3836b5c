#pragma once
// The game's command line: what each option sets, and the checks that refuse a value the game
// cannot use before anything starts (main prints the usage and exits 2).
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/game_process.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace platform {

struct CommandLine {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  ProcessOptions process;  // content, data and settings locations, seed, screen
  bool headless = false;   // asked for with --headless or --script
  bool window = false;     // --window: a window or nothing (a script runs drawn in it)
  double scriptSpeed = 0;  // --script-speed: 0 as fast as frames draw, 1 real time
  bool screenGiven = false;
  bool fullscreen = false;
  bool touch = false;  // phone mode: the mouse is a finger, the window takes the screen's shape
  std::string script;
  int scene = 0;
  std::string sceneFile;  // start in this scene file instead of build index `scene`
  // Largest --script-speed: faster than this is as fast as frames draw anyway.
  static constexpr double kMaxScriptSpeed = 1000;
  double quitAfter = -1;  // seconds; below 0 when not given
  double screenshotAt = -1;
  std::string screenshotFile;
  std::optional<WallClock::TimePoint> now;
  std::string recordFile;  // --record: write this run down as a replay
  std::string replayFile;  // --replay: play a recorded run back
  bool dataDirGiven = false;
  // --autoplay win|lose with --chapter and --level: the bot plays that level from the boot.
  std::string autoplay;
  int autoplayChapter = -1, autoplayLevel = -1;
  // --autoplay-via keys|touch|pad (windowed): the bot plays through that device's events.
  std::string autoplayVia;
};

// An option or value the game cannot use; the message names it and says what was expected.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

extern const char* const kUsage;

// The largest screen side --screen takes, in pixels, and the densest screen, in dots per inch.
constexpr int kMaxScreenSide = 16384;
constexpr double kMaxScreenDpi = 10000;

// Reads the arguments after the program's name; `defaults` holds the default locations.
// Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& args, ProcessOptions defaults);

// The scenes --scene may name are known once the content is read: throws UsageError for an
// index the build list does not hold, or one of its entries that has no scene yet.
void checkStartScene(int scene, const std::vector<BuildEntry>& build);

}  // namespace platform
