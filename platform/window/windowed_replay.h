#pragma once
// A replay watched in a window: the recorded frames, each with its recorded delta, drawn as they
// run. Only the recording plays: the devices are not read, and the window's own events only
// close it. The game side runs as the recording says (App::headless() as recorded), so the run
// ends in the recorded state whether it is drawn or not.
#include <string>

namespace platform {
class ReplayReader;
struct ReplayOutcome;
}  // namespace platform

namespace platform::window {

struct ReplayWindowOptions {
  // How fast against the recorded real time: 1 as recorded, 2 twice as fast, 0 as fast as
  // frames draw. It only ever waits, so the run is the same at any speed.
  double speed = 1;
  bool hidden = false;  // tests draw off screen
};

// Plays `reader` (its start already applied and its scene loaded) in a new window until the
// recording ends or the window is closed. False, with `outcome.message` saying why, when no
// window opens or the window was closed before the end.
bool runReplayWindowed(ReplayReader& reader, const std::string& title, const ReplayWindowOptions& options,
                       ReplayOutcome& outcome);

}  // namespace platform::window
