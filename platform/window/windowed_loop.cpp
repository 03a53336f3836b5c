/*
 * Runs the interactive game: each pass drains SDL's events, runs one engine frame, plays its
 * sound, takes a due screenshot, swaps, then waits as long as the pacer asks. Window events are
 * handled here and other events go to the input backend, except F11 presses, which toggle
 * fullscreen. Time comes from the clock and wait functions in the options, so a caller can
 * simulate both.
 */
#include "platform/window/windowed_loop.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <thread>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/gl_renderer.h"
#include "platform/window/address_opener.h"
#include "platform/window/sdl_input.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/gl_window.h"
#include "platform/window/window_session.h"

namespace platform::window {
namespace {

void updateScreen(const GlWindow& window, SdlInput* input) {
  int w = 0, h = 0, ww = 0, wh = 0;
  window.drawableSize(w, h);
  window.windowSize(ww, wh);
  App::setScreen({w, h, window.dpi()});
  // The scale is drawable pixels per window unit: a 1280-wide window with a 2560-wide drawable
  // gives 2.0. A zero width falls back to 1.0 instead of dividing by zero.
  if (input) input->setWindowSize(ww, wh, ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f);
}

}  // namespace

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty variable counts as unset, and without either one SDL is not started at all.
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetNumVideoDisplays() > 0;
  // SDL counts subsystem starts, so this undoes only the start above and leaves video running if
  // someone else had started it.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

int runWindowed(const WindowOptions& options) {
  if (options.screenshotAt >= 0 && options.screenshotFile.empty()) {
    log::error("--screenshot-at needs a file to write");
    return 2;
  }
  if (options.screenshotAt >= 0 && options.quitAfter >= 0 && options.quitAfter < options.screenshotAt)
    log::warnf("the run ends at {} s, before the screenshot at {} s", options.quitAfter, options.screenshotAt);

  WindowSession session;
  WindowSession::Options so;
  so.window.width = options.width;
  so.window.height = options.height;
  so.window.fullscreen = options.fullscreen;
  so.sound = options.sound;
  // Exit code 1 means the session did not open, 2 above means bad options. Both return before the
  // input backend is registered, so there is nothing to undo.
  if (!session.open(so)) return 1;
  GlWindow& window = session.window();

  SdlInput input;
  Input::addBackend(&input);
  auto now = options.clock ? options.clock : [] { return FramePacer::Clock::now(); };
  auto wait = options.wait ? options.wait : [](FramePacer::Clock::duration d) { std::this_thread::sleep_for(d); };

  App::setHeadless(false);
  updateScreen(window, &input);
  App::setAddressOpener([](const std::string& url) { return openAddressWith(url); });

  // The pacer starts after the window is open, so set-up time does not count towards
  // `screenshotAt` or `quitAfter`.
  FramePacer pacer(now());
  bool screenshotDone = options.screenshotAt < 0;
  bool running = true;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateScreen(window, &input);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.focusLost();
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_F11) {
            // Holding F11 sends repeated key-downs; only the first toggles, or the window would
            // flip back and forth.
            if (!e.key.repeat) {
              window.toggleFullscreen();
              updateScreen(window, &input);
            }
            break;
          }
          input.handle(e);
          break;
        default: input.handle(e); break;
      }
    }
    if (!running) break;

    session.attach();
    Engine::current().frame(pacer.beginFrame(now()));
    session.playSound();

    double t = pacer.elapsed(now());
    if (!screenshotDone && t >= options.screenshotAt) {
      // Marked done before the write, so a failed write is not tried again every frame.
      screenshotDone = true;
      int w = 0, h = 0;
      // This must come before the swap, after which the back buffer's contents are undefined.
      auto pixels = session.readBackBuffer(w, h);
      if (writePng(options.screenshotFile, w, h, pixels))
        log::infof("screenshot at {:.2f} s written to {}", t, options.screenshotFile);
    }
    window.swap();
    reapOpeners();
    if (options.afterFrame) options.afterFrame(pacer.elapsed(now()));

    // Both quit checks follow the swap, so the last frame is still shown, and the wait is skipped
    // once the run is over.
    if (App::quitRequested()) running = false;
    if (options.quitAfter >= 0 && pacer.elapsed(now()) >= options.quitAfter) running = false;
    if (running) wait(pacer.waitTime(App::targetFrameRate(), now()));
  }

  // `input` is a local registered by pointer, so it must be removed before this function returns.
  Input::removeBackend(&input);
  App::setAddressOpener(nullptr);
  return 0;
}

}  // namespace platform::window
