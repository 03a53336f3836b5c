#pragma once
// A scenario script run in a window: the headless run, drawn as it goes. The clock is the
// script's simulated one (1/60 s a frame, never the wall clock), input comes only from the
// script (the keyboard, mouse, touch and gamepad are not read, so a run repeats), and the game
// behaves as headless (App::headless() stays true: it answers full-screen ads itself, physics
// draws without interpolation). Closing the window stops the run.
#include <string>

namespace platform {
class GameProcess;
}

namespace platform::window {

class AudioOutput;

struct ScriptWindowOptions {
  // How fast the simulated clock may run against real time: 0 as fast as frames draw, 1 real
  // time (60 frames a second), 0.5 half speed. It only ever waits; the run is the same at any.
  double speed = 0;
  bool hidden = false;  // tests draw off screen
  AudioOutput* sound = nullptr;
};

// Runs `scriptFile` against `process` (started, headless options, its screen the window's size)
// in a new window; the runner's exit code (0 passed, 1 failed or the window closed, 2 script
// error), or 1 when no window opens.
int runScriptWindowed(GameProcess& process, const std::string& scriptFile, const ScriptWindowOptions& options);

}  // namespace platform::window
