#pragma once
// What every windowed run puts around the engine: the window and its GL context, the renderer
// (scenes, then canvases) hooked into the engine's render phase, and the sound output that plays
// the audio model. The interactive loop and scripted runs in a window both stand on it; the
// engine may be torn down and rebuilt underneath (a relaunch) and the render phase follows it.
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/gl_window.h"

namespace platform::window {

class AudioOutput;

class WindowSession {
 public:
  struct Options {
    GlWindow::Options window;
    // A sound output the caller has opened (tests: OpenAL Soft's loopback device); without one
    // the session opens the default device.
    AudioOutput* sound = nullptr;
  };

  WindowSession();
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Opens the window, the renderer and the sound; false with the reason logged.
  bool open(const Options& options);
  GlWindow& window();

  // Before each engine frame: makes sure the current engine draws into this window.
  void attach();
  // After each engine frame: the audio model to OpenAL.
  void playSound();
  // Draws the loaded scenes as they stand now and returns the pixels (RGBA, top row first).
  std::vector<uint8_t> drawNow(int& width, int& height);
  // Reads what the last frame drew into the back buffer (before the swap).
  std::vector<uint8_t> readBackBuffer(int& width, int& height);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The synthesised clips: a setting, beside the executable, or the build tree's.
std::string soundDir();

}  // namespace platform::window
