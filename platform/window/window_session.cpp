/*
 * Holds a window, its GL renderer, the canvas overlay and a sound output together, and ties them
 * to whichever engine is current. A successful open() registers a render system, so each engine
 * frame draws the scene into the back buffer without a call from the loop. attach() has to run
 * before a frame to keep that registration on the current engine, and playSound() after it to pass
 * on the voices as the frame left them. Pixels can be read from the last frame or from a fresh
 * draw.
 */
#include "platform/window/window_session.h"

#include <filesystem>

#include "platform/app/settings.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl_renderer.h"
#include "platform/window/audio_output.h"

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

}  // namespace

// Members are destroyed in reverse order, so the window, declared first, outlives the renderers
// that use it.
struct WindowSession::Parts {
  GlWindow window;
  GlRenderer renderer;
  CanvasRenderer canvases;
  AudioOutput ownSound;
  AudioOutput* sound = &ownSound;
  std::unique_ptr<RenderSystem> renderSystem;

  // The engine can outlive this session and holds a plain pointer to the system, so it is taken
  // out before the system is freed. The overlay goes too, since its lambda refers to `canvases`.
  // Only `ownSound` is closed: an output passed in by the caller stays open.
  ~Parts() {
    if (renderSystem && Engine::exists()) Engine::current().removeSystem(renderSystem.get());
    renderer.setOverlay(nullptr);
    ownSound.close();
  }
};

WindowSession::WindowSession() : parts_(std::make_unique<Parts>()) {}
WindowSession::~WindowSession() = default;

GlWindow& WindowSession::window() { return parts_->window; }

bool WindowSession::open(const Options& options) {
  Parts& p = *parts_;
  if (!p.window.open(options.window)) {
    log::errorf("cannot start the windowed game: {}", p.window.error());
    return false;
  }
  if (!p.renderer.init()) {
    log::errorf("cannot start the renderer: {}", p.renderer.error());
    return false;
  }
  std::string canvasError;
  // A canvas failure is logged but not fatal: the session still opens, with scenes and no
  // interface.
  if (p.canvases.init(canvasError)) p.renderer.setOverlay([&canvases = p.canvases](int w, int h) { canvases.render(w, h); });
  else log::errorf("the interface cannot be drawn: {}", canvasError);
  if (options.sound) {
    p.sound = options.sound;
  } else {
    p.ownSound.setSoundDir(soundDir());
    p.ownSound.open();
  }
  p.renderSystem = std::make_unique<RenderSystem>(p.renderer, p.window);
  attach();
  return true;
}

void WindowSession::attach() {
  Parts& p = *parts_;
  if (!p.renderSystem || !Engine::exists()) return;
  // A relaunch makes a new engine, quite possibly at the old one's address: ask it, not the pointer.
  Engine& now = Engine::current();
  // The check keeps repeated calls from adding the system twice, so calling this every frame is
  // fine.
  if (!now.hasSystem(p.renderSystem.get())) now.addSystem(p.renderSystem.get(), 1000);
}

void WindowSession::playSound() {
  AudioOutput& out = *parts_->sound;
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
    // The model's blend is a fraction but the output takes a yes or no: 0.5 counts as spatial,
    // 0.49 does not.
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

std::vector<uint8_t> WindowSession::drawNow(int& width, int& height) {
  Parts& p = *parts_;
  // No engine frame runs here, so the picture changes but game time does not advance.
  p.window.drawableSize(width, height);
  p.renderer.render(width, height);
  return p.renderer.readPixels(width, height);
}

std::vector<uint8_t> WindowSession::readBackBuffer(int& width, int& height) {
  Parts& p = *parts_;
  p.window.drawableSize(width, height);
  return p.renderer.readPixels(width, height);
}

std::string soundDir() {
  std::string configured = Settings::getString("audio.sound_dir", "");
  if (!configured.empty()) return configured;
  std::error_code ec;
  // The link gives the executable's real path, so the lookup does not depend on the working
  // directory.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && std::filesystem::is_directory(exe.parent_path() / "sounds")) return (exe.parent_path() / "sounds").string();
  return PRECINCT_SOUND_DIR;
}

}  // namespace platform::window
