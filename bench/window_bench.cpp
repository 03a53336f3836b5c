// The windowed game's frame rate and cold start, in a real window (run it under xvfb-run: Mesa's
// software GL, llvmpipe, so the figures are the CPU's; the target is taken on two cores,
// taskset -c 0,1 with LP_NUM_THREADS=2).
//
//   window_bench [--scene-file=FILE | --scene=N] [--seconds=20] [--warmup=3]
//       The scene (default: the benchmark level) drawn at 1280 x 720 as fast as frames go, no
//       pacing and no vsync, for the timed seconds after the warm-up. Printed: the frame time
//       (median, p99) and frames a second, and each frame's share: the engine's frame with the
//       renderer's part of it (its draw calls), and the buffer swap (where llvmpipe finishes
//       the drawing).
//   window_bench --cold-start [--scene=N]
//       From the process's start (the kernel's start time of the process) to the first frame of
//       the scene (default: the boot scene) swapped onto the screen; then it quits.
//
// The game runs as in `precinct --window`: the same modules, the same window session, real
// frame deltas.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "platform/app/app.h"
#include "platform/app/game_process.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/window/frame_pacer.h"
#include "platform/window/windowed_loop.h"
#include "platform/window/window_session.h"

using namespace platform;
namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

double ms(Wall::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// Milliseconds since the kernel started this process (its start time has the kernel's tick,
// 10 ms, as its grain).
double msSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');  // the command name may hold spaces
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  // Fields 3..21 come before the start time (field 22).
  for (int i = 3; i < 22; ++i) rest >> field;
  unsigned long long startTicks = 0;
  rest >> startTicks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  double nowMs = static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
  return nowMs - static_cast<double>(startTicks) * 1000 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string demangle(const char* name) {
  int status = 0;
  char* s = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && s ? s : name;
  std::free(s);
  return out;
}

bool pumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (e.type == SDL_QUIT) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sceneFile = std::string(PRECINCT_CONTENT_DIR) + "/scenes/bench_level.yaml";
  int scene = -1;
  double seconds = 20, warmup = 3;
  bool coldStart = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--scene-file=", 0) == 0) sceneFile = a.substr(13);
    else if (a.rfind("--scene=", 0) == 0) scene = std::atoi(a.c_str() + 8);
    else if (a.rfind("--seconds=", 0) == 0) seconds = std::atof(a.c_str() + 10);
    else if (a.rfind("--warmup=", 0) == 0) warmup = std::atof(a.c_str() + 9);
    else if (a == "--cold-start") coldStart = true;
    else if (a.rfind("--benchmark", 0) == 0) continue;  // ./scripts/bench passes Google Benchmark's flags to all
    else {
      std::fprintf(stderr, "usage: window_bench [--scene-file=FILE | --scene=N] [--seconds=S] [--warmup=S] | --cold-start [--scene=N]\n");
      return 2;
    }
  }
  if (coldStart && scene < 0) scene = 0;
  if (!window::displayAvailable()) {
    std::fprintf(stderr, "window_bench: no display (run it under xvfb-run -a -s \"-screen 0 1280x720x24\")\n");
    return 1;
  }

  const double atMain = msSinceProcessStart();
  fs::path dir = fs::temp_directory_path() / ("window_bench_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  log::setEcho(false);
  precinct::registerModules();
  ProcessOptions po;
  po.contentDir = PRECINCT_CONTENT_DIR;
  po.dataDir = (dir / "data").string();
  po.settingsFile = (dir / "settings.yaml").string();
  po.screen = {1280, 720, 96};
  auto process = std::make_unique<GameProcess>(po);
  process->start();
  const double started = msSinceProcessStart();
  bool loaded = scene >= 0 ? SceneManager::loadSceneImmediately(scene) : loadSceneFileImmediately(sceneFile);
  if (!loaded) {
    std::fprintf(stderr, "window_bench: the scene does not load (see scene-check)\n");
    return 1;
  }
  const double sceneLoaded = msSinceProcessStart();
  window::WindowSession session;
  window::WindowSession::Options so;
  so.window.width = 1280;
  so.window.height = 720;
  so.window.vsync = false;
  if (!session.open(so)) {
    std::fprintf(stderr, "window_bench: the window does not open\n");
    return 1;
  }
  const double windowOpen = msSinceProcessStart();
  window::GlWindow& win = session.window();
  App::setHeadless(false);
  int dw = 0, dh = 0;
  win.drawableSize(dw, dh);
  App::setScreen({dw, dh, win.dpi()});
  Engine& engine = Engine::current();
  window::FramePacer pacer;

  if (coldStart) {
    pumpEvents();
    session.attach();
    engine.frame(pacer.beginFrame());
    win.swap();
    double sinceStart = msSinceProcessStart();
    std::printf("cold_start scene=%d (%s) first_frame_ms=%.0f (from the process's start, 10 ms grain; target <= 300 for the boot scene)\n",
                scene, SceneManager::activeSceneName().c_str(), sinceStart);
    std::printf("  stages (ms from the start): main %.0f, game process started %.0f, scene loaded %.0f, window and renderer open %.0f, first frame %.0f\n",
                atMain, started, sceneLoaded, windowOpen, sinceStart);
    process->stop();
    fs::remove_all(dir);
    return 0;
  }

  std::vector<double> frameMs, engineMs, swapMs;
  auto run = [&](double forSeconds, bool timed) {
    auto end = Wall::now() + std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(forSeconds));
    while (Wall::now() < end && !App::quitRequested()) {
      auto f0 = Wall::now();
      if (!pumpEvents()) return;
      session.attach();
      engine.frame(pacer.beginFrame());
      session.playSound();
      auto f1 = Wall::now();
      win.swap();
      auto f2 = Wall::now();
      if (timed) {
        frameMs.push_back(ms(f2 - f0));
        engineMs.push_back(ms(f1 - f0));
        swapMs.push_back(ms(f2 - f1));
      }
    }
  };
  run(warmup, false);
  FrameProfile& profile = engine.profile();
  profile.clear();
  profile.enabled = true;
  auto t0 = Wall::now();
  run(seconds, true);
  double wallS = ms(Wall::now() - t0) / 1000;
  profile.enabled = false;
  double renderS = 0;
  for (auto& [system, s] : profile.systems)
    if (demangle(typeid(*system).name()).find("RenderSystem") != std::string::npos) renderS += s;

  std::size_t n = frameMs.size();
  double median = percentile(frameMs, 0.5);
  double engineTotal = 0, swapTotal = 0, frameTotal = 0;
  for (std::size_t i = 0; i < n; ++i) {
    engineTotal += engineMs[i];
    swapTotal += swapMs[i];
    frameTotal += frameMs[i];
  }
  std::string what = scene >= 0 ? "scene " + std::to_string(scene) + " (" + SceneManager::activeSceneName() + ")"
                                : fs::path(sceneFile).filename().string();
  std::printf("window %s 1280x720: frames=%zu in %.1f s median_ms=%.2f p99_ms=%.2f fps_median=%.1f fps_mean=%.1f (target >= 30)\n",
              what.c_str(), n, wallS, median, percentile(frameMs, 0.99), median > 0 ? 1000 / median : 0,
              wallS > 0 ? static_cast<double>(n) / wallS : 0);
  if (n > 0 && frameTotal > 0)
    std::printf("share of the frame: engine frame %.0f %% (of which the renderer's draw calls %.0f %%), swap %.0f %%; renderer+swap %.0f %%\n",
                100 * engineTotal / frameTotal, 100 * renderS * 1000 / frameTotal, 100 * swapTotal / frameTotal,
                100 * (renderS * 1000 + swapTotal) / frameTotal);
  process->stop();
  fs::remove_all(dir);
  return 0;
}
