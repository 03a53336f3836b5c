#include "platform/window/windowed_script.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/gl_renderer.h"
#include "platform/window/window_session.h"

namespace platform::window {
namespace {

class WindowPresenter final : public scenario::Presenter {
 public:
  WindowPresenter(WindowSession& session, double speed) : session_(session), speed_(speed) {}

  void frame(double realDelta) override {
    // Only the window's own events count; the devices' are dropped so the script alone plays.
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      bool closed = e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
      if (closed) throw scenario::Interrupted("the window was closed at frame " + std::to_string(Time::frameCount()));
    }
    session_.attach();
    Engine::current().frame(realDelta);
    session_.playSound();
    session_.window().swap();
    ++frames_;
    if (speed_ > 0) {
      // Frame n starts no earlier than n / (60 × speed) seconds after the first.
      auto due = start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames_ * realDelta / speed_));
      auto now = Clock::now();
      if (due > now) std::this_thread::sleep_for(due - now);
    }
  }

  void screenshot(const std::string& file) override {
    // The back buffer is gone after the swap, so the loaded scenes are drawn again as they
    // stand; drawing changes nothing in the game, so this is the frame just shown (or, after a
    // boot, the new scene as its first frame will draw it).
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = session_.drawNow(w, h);
    // Written beside the target and moved over it, so a failed write leaves no half a file and
    // a link put there meanwhile is replaced, not followed.
    std::filesystem::path target(file);
    std::filesystem::path temp = target;
    temp += ".writing";
    if (!writePng(temp.string(), w, h, pixels)) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw scenario::ScriptError("screenshot " + file + ": the PNG could not be written (see the log)");
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      std::filesystem::remove(temp, ec);
      throw scenario::ScriptError("screenshot " + file + ": " + ec.message());
    }
    log::infof("screenshot at frame {} written to {}", Time::frameCount(), file);
  }

 private:
  using Clock = std::chrono::steady_clock;
  WindowSession& session_;
  double speed_;
  Clock::time_point start_ = Clock::now();
  long long frames_ = 0;
};

}  // namespace

int runScriptWindowed(GameProcess& process, const std::string& scriptFile, const ScriptWindowOptions& options) {
  const Screen screen = process.options().screen;
  WindowSession session;
  WindowSession::Options so;
  so.window.width = screen.width;
  so.window.height = screen.height;
  so.window.hidden = options.hidden;
  so.window.resizable = false;
  so.window.title = "Precinct: " + std::filesystem::path(scriptFile).filename().string();
  so.sound = options.sound;
  if (!session.open(so)) return 1;
  int w = 0, h = 0;
  session.window().drawableSize(w, h);
  if (w != screen.width || h != screen.height)
    log::warnf("the window draws {}x{} pixels, not the {}x{} the script's screen has; the pictures are cut or bordered",
               w, h, screen.width, screen.height);
  scenario::Runner runner(process);
  WindowPresenter presenter(session, options.speed);
  runner.setPresenter(&presenter);
  return runner.runFile(scriptFile);
}

}  // namespace platform::window
