// Frame time of the windowed game at 1280 x 720: a scene of 2 000 primitive meshes, a street view
// of a generated city of a few thousand static pieces with 40 moving objects and the sun's
// shadows (merged into static batches, and drawn one by one for comparison), the shipped city
// with 30 walking people of the cast and 10 vehicles driving (with the memory the process holds
// once it is loaded), and the main menu of the shipped content, against the floor of a frame
// that only clears and swaps.
// Run under xvfb-run with Mesa's software GL; without a display every case is skipped. The
// target is taken on two cores: taskset -c 0,1 with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/window/gl_window.h"

#include <unistd.h>

#include <filesystem>

#include "apps/precinct/modules.h"
#include "platform/app/game_process.h"
#include "platform/physics/rigidbody.h"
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

MeshRenderer* piece(const std::string& name, PrimitiveMesh mesh, vec3 position, vec3 scale, const char* material, bool isStatic = true) {
  auto* go = GameObject::create(name);
  go->transform().setPosition(position);
  go->transform().setLocalScale(scale);
  auto* mr = go->addComponent<MeshRenderer>();
  mr->mesh = mesh;
  mr->isStatic = isStatic;
  mr->setMaterial(Assets::material(material));
  return mr;
}

// A grid of city blocks 40 m across between 8 m roads: four buildings with window facades and
// roofs, pavements and kerbs, street lights, trees and street furniture on each. Returns the
// number of pieces.
int buildCity(int blocks) {
  const char* facades[] = {"facade_office", "facade_brick", "facade_concrete", "facade_shop"};
  const float pitch = 48;
  int pieces = 0;
  auto add = [&](PrimitiveMesh mesh, vec3 p, vec3 s, const char* m) {
    // Pieces lying flat on the ground have nothing below them to shade.
    piece("P" + std::to_string(pieces++), mesh, p, s, m)->castShadows = p.y + s.y / 2 > 0.3f;
  };
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int bx = 0; bx < blocks; ++bx)
    for (int bz = 0; bz < blocks; ++bz) {
      vec3 c(static_cast<float>(bx) * pitch, 0, static_cast<float>(bz) * pitch);
      // Roads along both sides (Z and X), a crossing at the corner.
      add(PrimitiveMesh::Box, c + vec3(-24, -0.05f, 0), {8, 0.1f, 40}, "road_lane");
      add(PrimitiveMesh::Box, c + vec3(0, -0.05f, -24), {40, 0.1f, 8}, "road_lane");
      add(PrimitiveMesh::Box, c + vec3(-24, -0.05f, -24), {8, 0.1f, 8}, "road_crossing");
      // Pavement and kerbs round the block.
      add(PrimitiveMesh::Box, c + vec3(0, 0.075f, 0), {40, 0.15f, 40}, "pavement");
      for (int side = 0; side < 4; ++side) {
        vec3 off = side < 2 ? vec3(side ? 19.9f : -19.9f, 0.1f, 0) : vec3(0, 0.1f, side == 3 ? 19.9f : -19.9f);
        vec3 size = side < 2 ? vec3(0.3f, 0.2f, 40) : vec3(40, 0.2f, 0.3f);
        add(PrimitiveMesh::Box, c + off, size, "kerb");
      }
      // Four buildings with roofs.
      for (int q = 0; q < 4; ++q) {
        vec3 at = c + vec3(q % 2 ? 9 : -9, 0, q / 2 ? 9 : -9);
        float h = 9 + std::floor(next() * 6) * 6;
        float wx = 14 + next() * 3, wz = 14 + next() * 3;
        add(PrimitiveMesh::Box, at + vec3(0, h / 2, 0), {wx, h, wz}, facades[(bx * 3 + bz + q) % 4]);
        add(PrimitiveMesh::Box, at + vec3(0, h + 0.25f, 0), {wx + 0.4f, 0.5f, wz + 0.4f}, "roof");
        add(PrimitiveMesh::Box, at + vec3(wx * 0.2f, h + 1.2f, 0), {2, 1.4f, 2}, "metal");  // plant room
      }
      // Street lights and trees along the pavement, furniture between them.
      for (int i = 0; i < 4; ++i) {
        float t = -15 + static_cast<float>(i) * 10;
        add(PrimitiveMesh::Cylinder, c + vec3(-19, 2.5f, t), {0.15f, 2.5f, 0.15f}, "metal");
        add(PrimitiveMesh::Sphere, c + vec3(-19, 5.1f, t), {0.5f, 0.4f, 0.5f}, "lamp_glow");
        add(PrimitiveMesh::Cylinder, c + vec3(t, 1.2f, -19), {0.3f, 1.2f, 0.3f}, "bark");
        add(PrimitiveMesh::Sphere, c + vec3(t, 3.6f, -19), {2.6f, 2.6f, 2.6f}, "leaves");
        add(PrimitiveMesh::Box, c + vec3(-18.6f, 0.5f, t + 5), {0.6f, 0.4f, 1.8f}, "wood");  // bench
        add(PrimitiveMesh::Box, c + vec3(t + 5, 0.55f, -18.5f), {0.8f, 0.8f, 0.8f}, "crate");
        add(PrimitiveMesh::Cylinder, c + vec3(t + 3, 0.6f, -18.4f), {0.6f, 0.45f, 0.6f}, "barrel_red");
      }
    }
  return pieces;
}

// A street view of the city: a camera at eye height down a road, fog over the far blocks, the
// sun's shadows, and 40 objects (cars and people) moving along the roads every frame.
void BM_CityStreet(benchmark::State& state) {
  Setup s;
  if (!s.open(state)) return;
  Assets::clear();
  Assets::load(PRECINCT_CONTENT_DIR);
  auto* env = GameObject::create("Env")->addComponent<RenderEnvironment>();
  env->fog = true;
  env->fogStartDistance = 80;
  env->fogEndDistance = 220;
  env->fogColour = {0.7f, 0.76f, 0.82f, 1};
  env->apply();
  auto* cam = GameObject::create("Cam");
  cam->setTag("MainCamera");
  auto* camera = cam->addComponent<Camera>();
  camera->farClipPlane = 400;
  // Down the road between the first and second columns of blocks, the sun low over the right.
  cam->transform().setPosition({24, 1.7f, 30});
  cam->transform().setEulerAngles({4, 6, 0});
  auto* sun = GameObject::create("Sun")->addComponent<Light>();
  sun->transform().setEulerAngles({40, -60, 0});
  env->shadows = state.range(1) != 0;
  env->shadowResolution = static_cast<int>(state.range(1));
  env->apply();
  int pieces = buildCity(10);
  std::vector<Transform*> movers;
  for (int i = 0; i < 40; ++i) {
    bool car = i < 20;
    auto* mr = piece("Mover" + std::to_string(i), car ? PrimitiveMesh::Box : PrimitiveMesh::Capsule, vec3(0),
                     car ? vec3(1.8f, 1.4f, 4.2f) : vec3(0.5f, 0.9f, 0.5f), car ? "police_livery" : "camouflage", false);
    movers.push_back(&mr->transform());
  }
  s.renderer->setStaticBatching(state.range(0) != 0);
  double t = 0;
  for (auto _ : state) {
    t += 1.0 / 60;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      bool car = i < 20;
      float lane = car ? (i % 2 ? 26.0f : 22.0f) : (i % 2 ? 29.0f : 19.0f);
      float along = std::fmod(static_cast<float>(i) * 23.0f + static_cast<float>(t) * (car ? 9.0f : 1.4f), 200.0f) + 20;
      movers[i]->setPosition({lane + static_cast<float>(i % 3 == 2) * 48.0f, car ? 0.8f : 0.9f, along});
    }
    s.frame();
  }
  // PRECINCT_BENCH_SHOT=FILE keeps the last frame, to look at what was measured.
  if (const char* shot = std::getenv("PRECINCT_BENCH_SHOT"))
    writePng(std::string(shot) + (state.range(0) ? "" : ".unbatched") + (state.range(1) ? "" : ".noshadow") + ".png", s.w, s.h,
             s.renderer->readPixels(s.w, s.h));
  const FrameStats& st = s.renderer->stats();
  state.counters["pieces"] = pieces;
  state.counters["draws"] = st.drawCalls;
  state.counters["shadow_draws"] = st.shadowDrawCalls;
  state.counters["batches"] = st.staticBatches;
  state.counters["batches_drawn"] = st.batchesDrawn;
  state.counters["instanced"] = st.meshes;
}

// Kilobytes of a /proc/self/status line ("VmRSS", "VmHWM").
double statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + line.find(':') + 1);
  return 0;
}

// The shipped city (content/scenes/city.yaml) from its own camera at the police station's
// crossing: 30 people of the cast walking along the pavements and over the crossing, 10 of the
// vehicles driving up and down the street ahead, the sun's shadows on. Reports the resident
// memory once the city, its navmesh and every template are loaded.
void BM_CityScene(benchmark::State& state) {
  log::setEcho(false);
  ::setenv("ALSOFT_DRIVERS", "null", 0);
  window::GlWindow win;
  window::GlWindow::Options o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  if (!win.open(o)) {
    state.SkipWithError(("no display: " + win.error()).c_str());
    return;
  }
  int w = 0, h = 0;
  win.drawableSize(w, h);
  {
    GlRenderer renderer;
    if (!renderer.init()) {
      state.SkipWithError("the renderer does not start");
      return;
    }
    precinct::registerModules();
    std::string dir = (std::filesystem::temp_directory_path() / ("city_bench_" + std::to_string(::getpid()))).string();
    ProcessOptions po;
    po.contentDir = PRECINCT_CONTENT_DIR;
    po.dataDir = dir;
    po.settingsFile = dir + "/settings.yaml";
    po.headless = false;
    po.screen = {w, h, 96};
    GameProcess process(po);
    process.start();
    if (!loadSceneFileImmediately(std::string(PRECINCT_CONTENT_DIR) + "/scenes/city.yaml")) {
      state.SkipWithError("the city does not load");
      process.stop();
      return;
    }
    // People on both pavements and the crossing ahead of the camera, cars in both lanes.
    const char* people[] = {"civilian_man_1", "civilian_man_2", "civilian_man_3", "civilian_woman_1", "civilian_woman_2",
                            "civilian_woman_3", "police_officer", "gangster", "gangster_2", "thug", "zombie", "prisoner",
                            "bomb_squad_officer"};
    const char* vehicles[] = {"car_1", "car_2", "car_3", "car_4", "car_5", "gang_car", "van", "bus", "atv", "bike_1"};
    std::ostringstream yaml;
    yaml << "objects:\n";
    for (int i = 0; i < 30; ++i) {
      float x = i % 3 == 0 ? 8.5f : i % 3 == 1 ? 20.5f : 10.0f + static_cast<float>(i % 7) * 1.5f;
      float z = i % 3 == 2 ? -6.0f : -8.0f + static_cast<float>(i) * 1.9f;
      yaml << "- {template: " << people[i % std::size(people)] << ", name: Walker" << i << ", position: [" << x << ", 0, " << z
           << "], rotation: [0, " << (i % 3 == 2 ? 90 : (i % 2 ? 0 : 180)) << ", 0]}\n";
    }
    for (int i = 0; i < 10; ++i)
      yaml << "- {template: " << vehicles[i] << ", name: Driver" << i << ", position: [" << (i % 2 ? 12.4f : 15.6f) << ", 0, "
           << 4.0f + static_cast<float>(i) * 9.0f << "], rotation: [0, " << (i % 2 ? 180 : 0) << ", 0]}\n";
    std::vector<Transform*> walkers, drivers;
    for (GameObject* g : scene_file::buildFromString(yaml.str(), "city_bench")) {
      bool walker = g->name().rfind("Walker", 0) == 0;
      // Driven vehicles are kinematic bodies, as the car controller makes them: moving static
      // colliders would change the walkers' navmesh under them.
      if (!walker && !g->getComponent<Rigidbody>()) g->addComponent<Rigidbody>()->setKinematic(true);
      (walker ? walkers : drivers).push_back(&g->transform());
    }
    // One of every template besides, as a level that may spawn any of them would hold them.
    for (const auto& [name, tpl] : Assets::templates()) scene_file::instantiateTemplate(*tpl, nullptr)->setActive(false);
    Engine::current().runSeconds(0.5);
    state.counters["rss_mb"] = statusKb("VmRSS") / 1024;
    for (auto _ : state) {
      float dt = 1.0f / 60;
      for (std::size_t i = 0; i < walkers.size(); ++i) walkers[i]->setPosition(walkers[i]->position() + walkers[i]->forward() * (1.3f * dt));
      for (std::size_t i = 0; i < drivers.size(); ++i) {
        vec3 p = drivers[i]->position() + drivers[i]->forward() * (8.0f * dt);
        if (p.z > 100) p.z = 0;
        if (p.z < 0) p.z = 100;
        drivers[i]->setPosition(p);
      }
      Engine::current().frame(dt);
      renderer.render(w, h);
      glFinish();
      win.swap();
    }
    if (const char* shot = std::getenv("PRECINCT_BENCH_SHOT")) writePng(std::string(shot) + ".city.png", w, h, renderer.readPixels(w, h));
    const FrameStats& st = renderer.stats();
    state.counters["draws"] = st.drawCalls;
    state.counters["shadow_draws"] = st.shadowDrawCalls;
    state.counters["batches_drawn"] = st.batchesDrawn;
    state.counters["instanced"] = st.meshes;
    state.counters["peak_rss_mb"] = statusKb("VmHWM") / 1024;
    process.stop();
    std::filesystem::remove_all(dir);
  }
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
BENCHMARK(BM_CityStreet)->Args({1, 1024})->Args({1, 2048})->Args({0, 1024})->Args({1, 0})->ArgNames({"batched", "shadow_map"})->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CityScene)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
