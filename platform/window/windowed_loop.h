#pragma once
// The game in a window: SDL2 window, GL context, the render system, sound output and input
// devices around the engine that main has already created and started.
#include <chrono>
#include <functional>
#include <string>

namespace platform::window {

class AudioOutput;

struct WindowOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool touch = false;  // phone mode (SdlInput::setPhoneMode)
  double screenshotAt = -1;  // real seconds from start-up; negative: none
  std::string screenshotFile;
  double quitAfter = -1;  // real seconds from start-up; negative: run until closed
  // Called after every frame with the real seconds since start-up (tests drive the window
  // through SDL's event queue from here).
  std::function<void(double elapsed)> afterFrame;
  // The real clock the loop measures and paces frames by, and how it waits for the next frame:
  // the steady clock and a sleep unless given (tests give a simulated pair, so frame counts do
  // not depend on the machine's speed).
  std::function<std::chrono::steady_clock::time_point()> clock;
  std::function<void(std::chrono::steady_clock::duration)> wait;
  // A sound output the caller has opened (tests: OpenAL Soft's loopback device); without one
  // the loop opens the default device.
  AudioOutput* sound = nullptr;
};

// Whether a window can be opened here (a display server answers).
bool displayAvailable();

// The window size for a phone's screen in phone mode: its shape, scaled to fit `maxWidth` ×
// `maxHeight` (never larger than the screen itself).
void fitWindowToScreen(int screenWidth, int screenHeight, int maxWidth, int maxHeight, int& width, int& height);

// Runs frames until the window closes, the game quits or quitAfter passes; the exit code.
int runWindowed(const WindowOptions& options);

}  // namespace platform::window
