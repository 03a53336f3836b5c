/*
 * Owns an SDL window and its OpenGL context, and reports its sizes, dpi and fullscreen state.
 * open() has to succeed before drawableSize(), windowSize() or swap(), which pass window_ to SDL
 * unchecked, while toggleFullscreen() and dpi() cope without a window. A failed open() puts the
 * reason in error_ and leaves what it had already created to the destructor.
 */
#include "platform/window/gl_window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "platform/core/log.h"

namespace platform::window {

// Undoes open() in reverse, and copes with one that stopped halfway. SDL counts subsystem users,
// so video stays up for others who initialised it.
GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlWindow::open(const Options& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("no display: ") + SDL_GetError();
    return false;
  }
  ownsVideo_ = true;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  fullscreen_ = options.fullscreen;
  windowedWidth_ = options.width;
  windowedHeight_ = options.height;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // Vertical sync where the display offers it; the frame pacer holds the target rate either way.
  if (options.vsync) SDL_GL_SetSwapInterval(1);
  else SDL_GL_SetSwapInterval(0);
  return true;
}

void GlWindow::toggleFullscreen() {
  if (!window_) return;
  // The size is taken while still windowed; asked for later, it would be the screen's.
  if (!fullscreen_) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  fullscreen_ = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warnf("cannot switch fullscreen: {}", SDL_GetError());
    // Undone on failure, so fullscreen() keeps matching the window.
    fullscreen_ = !fullscreen_;
    return;
  }
  // Leaving fullscreen, the window manager puts the window back at its size; without one (a
  // bare X server) it would stay as large as the screen, so ask for the size it had.
  if (!fullscreen_) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

void GlWindow::drawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // At least 1, so callers can divide by the size for an aspect ratio.
  width = std::max(width, 1);
  height = std::max(height, 1);
}

void GlWindow::windowSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

float GlWindow::dpi() const {
  float ddpi = 0;
  int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  // 96 stands in when SDL cannot tell the density; a failed display lookup (negative index) asks
  // about display 0 first.
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) return 96;
  return ddpi;
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace platform::window
