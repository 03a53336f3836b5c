// Frame time of the windowed game at 1280 x 720: a scene of 2 000 primitive meshes, and the
// main menu of the shipped content, against the floor of a frame that only clears and swaps.
// Run under xvfb-run with Mesa's software GL; without a display every case is skipped.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/window/gl_window.h"

#include <unistd.h>

#include <filesystem>

#include "apps/precinct/modules.h"
#include "platform/app/game_process.h"
#include "platform/render/canvas_renderer.h"

using namespace platform;

namespace {

struct Setup {
  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<Engine> engine;
  int w = 0, h = 0;

  bool open(benchmark::State& state) {
    log::setEcho(false);
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = 1280;
    o.height = 720;
    o.vsync = false;
    if (!window->open(o)) {
      state.SkipWithError(("no display: " + window->error()).c_str());
      return false;
    }
    window->drawableSize(w, h);
    App::setScreen({w, h, 96});
    renderer = std::make_unique<GlRenderer>();
    if (!renderer->init()) {
      state.SkipWithError(renderer->error().c_str());
      return false;
    }
    engine = std::make_unique<Engine>();
    scene_file::install();
    render::registerModule();
    return true;
  }
  ~Setup() {
    engine.reset();
    renderer.reset();
    window.reset();
  }
  // One windowed frame: engine work, drawing, and waiting for the GPU (llvmpipe) to finish.
  void frame() {
    engine->frame(1.0 / 60);
    renderer->render(w, h);
    glFinish();
    window->swap();
  }
};

void BM_ClearAndSwap(benchmark::State& state) {
  Setup s;
  if (!s.open(state)) return;
  for (auto _ : state) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    s.window->swap();
  }
}

void BM_TwoThousandMeshes(benchmark::State& state) {
  Setup s;
  if (!s.open(state)) return;
  const char* names[] = {"grey", "red", "green", "blue"};
  for (int i = 0; i < 4; ++i) Assets::addMaterial({names[i], {0.3f + 0.2f * i, 0.5f, 0.9f - 0.2f * i, 1}});
  auto* cam = GameObject::create("Cam");
  cam->setTag("MainCamera");
  cam->addComponent<Camera>();
  cam->transform().setPosition({0, 25, -40});
  cam->transform().setEulerAngles({30, 0, 0});
  GameObject::create("Sun")->addComponent<Light>()->transform().setEulerAngles({50, 30, 0});
  // A 50 x 40 block of every primitive kind, all in view.
  for (int i = 0; i < 2000; ++i) {
    auto* go = GameObject::create("M" + std::to_string(i));
    go->transform().setPosition({static_cast<float>(i % 50) * 1.6f - 40, 0, static_cast<float>(i / 50) * 1.6f});
    go->transform().setEulerAngles({0, static_cast<float>(i * 7 % 360), 0});
    auto* mr = go->addComponent<MeshRenderer>();
    mr->mesh = static_cast<PrimitiveMesh>(i % 4);  // box, sphere, capsule, cylinder
    mr->setMaterial(Assets::material(names[i % 4]));
  }
  for (auto _ : state) s.frame();
  state.counters["meshes"] = s.renderer->stats().meshes;
  state.counters["draws"] = s.renderer->stats().drawCalls;
}

void BM_MainMenu(benchmark::State& state) {
  log::setEcho(false);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  window::GlWindow win;
  window::GlWindow::Options o;
  o.vsync = false;
  if (!win.open(o)) {
    state.SkipWithError(("no display: " + win.error()).c_str());
    return;
  }
  int w = 0, h = 0;
  win.drawableSize(w, h);
  {
    GlRenderer renderer;
    CanvasRenderer canvases;
    std::string error;
    if (!renderer.init() || !canvases.init(error)) {
      state.SkipWithError("the renderer does not start");
      return;
    }
    renderer.setOverlay([&](int fw, int fh) { canvases.render(fw, fh); });
    precinct::registerModules();
    std::string dir = (std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(::getpid()))).string();
    ProcessOptions po;
    po.contentDir = PRECINCT_CONTENT_DIR;
    po.dataDir = dir;
    po.settingsFile = dir + "/settings.yaml";
    po.headless = false;
    po.screen = {w, h, 96};
    GameProcess process(po);
    process.start();
    if (!SceneManager::loadSceneImmediately(1)) {
      state.SkipWithError("the main menu does not load");
      process.stop();
      return;
    }
    Engine::current().runSeconds(0.5);  // past the opening tweens
    for (auto _ : state) {
      Engine::current().frame(1.0 / 60);
      renderer.render(w, h);
      glFinish();
      win.swap();
    }
    state.counters["elements"] = canvases.elementsDrawn();
    process.stop();
    std::filesystem::remove_all(dir);
  }
}

}  // namespace

BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TwoThousandMeshes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
