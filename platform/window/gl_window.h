#pragma once
// An SDL2 window with a GL 3.3 core context (ES 3.0 on phones) made current.
#include <string>

struct SDL_Window;

namespace platform::window {

class GlWindow {
 public:
  struct Options {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool hidden = false;  // tests and benchmarks draw off screen
    bool vsync = true;
    bool resizable = true;  // a scripted run keeps its screen size, so its window is fixed
    std::string title = "Precinct";
  };

  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // False with the reason in error() when there is no display or no suitable GL.
  bool open(const Options& options);
  const std::string& error() const { return error_; }
  bool isOpen() const { return window_ != nullptr; }

  void toggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // The framebuffer size in pixels (differs from the window size on high-dpi screens).
  void drawableSize(int& width, int& height) const;
  void windowSize(int& width, int& height) const;
  float dpi() const;
  void swap();
  SDL_Window* sdl() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to come back to from fullscreen
  bool ownsVideo_ = false;
  std::string error_;
};

}  // namespace platform::window
