#include "platform/window/windowed_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/app/settings.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl_renderer.h"
#include "platform/window/address_opener.h"
#include "platform/window/audio_output.h"
#include "platform/window/sdl_input.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/gl_window.h"

namespace platform::window {
namespace {

// Draws the scene in the engine's render phase, into the window's back buffer.
class RenderSystem final : public System {
 public:
  RenderSystem(GlRenderer& renderer, GlWindow& window) : renderer_(renderer), window_(window) {}
  void render() override {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    renderer_.render(w, h);
  }

 private:
  GlRenderer& renderer_;
  GlWindow& window_;
};

void updateScreen(const GlWindow& window, SdlInput* input) {
  int w = 0, h = 0, ww = 0, wh = 0;
  window.drawableSize(w, h);
  window.windowSize(ww, wh);
  App::setScreen({w, h, window.dpi()});
  if (input) input->setWindowSize(ww, wh, ww > 0 ? static_cast<float>(w) / static_cast<float>(ww) : 1.0f);
}

// The synthesised clips: a setting, beside the executable, or the build tree's.
std::string soundDir() {
  std::string configured = Settings::getString("audio.sound_dir", "");
  if (!configured.empty()) return configured;
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && std::filesystem::is_directory(exe.parent_path() / "sounds")) return (exe.parent_path() / "sounds").string();
  return PRECINCT_SOUND_DIR;
}

// Mirrors the audio model into OpenAL once a frame, after the engine has run it.
void playSound(AudioOutput& out) {
  if (!out.isOpen()) return;
  std::vector<Voice> voices;
  for (const platform::Voice& v : AudioSystem::voices()) {
    Voice w;
    w.id = v.id;
    w.clip = v.clip;
    w.volume = v.volume;
    w.pitch = v.pitch;
    w.loop = v.loop;
    w.paused = v.paused;
    w.spatial = v.spatialBlend >= 0.5f;
    w.position = v.position;
    w.minDistance = v.minDistance;
    w.maxDistance = v.maxDistance;
    w.time = v.time;
    voices.push_back(w);
  }
  quat r = AudioSystem::listenerRotation();
  out.sync(voices, {AudioSystem::listenerPosition(), r * math::kForward, r * math::kUp}, false);
}

// Keeps the engine's systems attached when the engine is recreated under us.
struct Attachment {
  Engine* engine = nullptr;
  System* system = nullptr;
  int order = 0;
  void follow() {
    if (!Engine::exists()) return;
    Engine* now = &Engine::current();
    if (now == engine) return;
    now->addSystem(system, order);
    engine = now;
  }
  void detach() {
    if (Engine::exists() && engine == &Engine::current()) Engine::current().removeSystem(system);
    engine = nullptr;
  }
};

}  // namespace

bool displayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

void fitWindowToScreen(int screenWidth, int screenHeight, int maxWidth, int maxHeight, int& width, int& height) {
  double scale = std::min({1.0, static_cast<double>(maxWidth) / screenWidth, static_cast<double>(maxHeight) / screenHeight});
  width = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
  height = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));
}

int runWindowed(const WindowOptions& options) {
  if (options.screenshotAt >= 0 && options.screenshotFile.empty()) {
    log::error("--screenshot-at needs a file to write");
    return 2;
  }
  if (options.screenshotAt >= 0 && options.quitAfter >= 0 && options.quitAfter < options.screenshotAt)
    log::warnf("the run ends at {} s, before the screenshot at {} s", options.quitAfter, options.screenshotAt);

  GlWindow window;
  GlWindow::Options wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.fullscreen = options.fullscreen;
  if (!window.open(wo)) {
    log::errorf("cannot start the windowed game: {}", window.error());
    return 1;
  }
  GlRenderer renderer;
  if (!renderer.init()) {
    log::errorf("cannot start the renderer: {}", renderer.error());
    return 1;
  }
  CanvasRenderer canvases;
  std::string canvasError;
  if (canvases.init(canvasError)) renderer.setOverlay([&canvases](int w, int h) { canvases.render(w, h); });
  else log::errorf("the interface cannot be drawn: {}", canvasError);

  SdlInput input;
  input.setPhoneMode(options.touch);
  Input::addBackend(&input);
  AudioOutput ownSound;
  AudioOutput& sound = options.sound ? *options.sound : ownSound;
  if (!options.sound) {
    ownSound.setSoundDir(soundDir());
    ownSound.open();
  }
  auto now = options.clock ? options.clock : [] { return FramePacer::Clock::now(); };
  auto wait = options.wait ? options.wait : [](FramePacer::Clock::duration d) { std::this_thread::sleep_for(d); };

  App::setHeadless(false);
  updateScreen(window, &input);
  App::setAddressOpener([](const std::string& url) { return openAddressWith(url); });

  RenderSystem renderSystem(renderer, window);
  Attachment render{nullptr, &renderSystem, 1000};
  render.follow();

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

    render.follow();
    Engine::current().frame(pacer.beginFrame(now()));
    playSound(sound);

    double t = pacer.elapsed(now());
    if (!screenshotDone && t >= options.screenshotAt) {
      screenshotDone = true;
      int w = 0, h = 0;
      window.drawableSize(w, h);
      if (writePng(options.screenshotFile, w, h, renderer.readPixels(w, h)))
        log::infof("screenshot at {:.2f} s written to {}", t, options.screenshotFile);
    }
    window.swap();
    reapOpeners();
    if (options.afterFrame) options.afterFrame(pacer.elapsed(now()));

    if (App::quitRequested()) running = false;
    if (options.quitAfter >= 0 && pacer.elapsed(now()) >= options.quitAfter) running = false;
    if (running) wait(pacer.waitTime(App::targetFrameRate(), now()));
  }

  render.detach();
  renderer.setOverlay(nullptr);
  Input::removeBackend(&input);
  ownSound.close();
  App::setAddressOpener(nullptr);
  return 0;
}

}  // namespace platform::window
