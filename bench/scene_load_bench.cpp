// A scene from its file on disk to playable: read and checked, its objects built, committed into
// the scene (awake and onEnable of every object) and its first frame run (start). Measured on
// the city now and on the gameplay scene once it is in the content (skipped until then), with
// its stages apart, against yaml-cpp's bare parse of the same file as the floor of the first.
// The target: the gameplay scene playable within a second.
//
// Headless: the first frame's drawing (the static batches' upload) is the renderer's and is
// measured by render_bench. The navmesh is read from the content's baked-ahead file when that
// is current, else from the data directory's cache, as on every load after the first; the first
// load into a fresh data directory is reported as `cold_ms` once (it bakes only when the
// content's navmesh folder is stale: build the navmesh target).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/precinct/modules.h"
#include "platform/app/game_process.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const char* const kScenes[] = {"city.yaml", "gameplay.yaml"};

// The game process around one scene file: the build list, plus the file and an empty scene to
// unload it into between rounds (so unloading the last round is not timed).
struct Rig {
  fs::path dir = fs::temp_directory_path() / ("scene_load_bench_" + std::to_string(::getpid()));
  std::unique_ptr<GameProcess> process;
  int scene = -1, empty = -1;
  double coldMs = 0;

  bool open(const fs::path& file) {
    log::setEcho(false);
    precinct::registerModules();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "empty.yaml") << "objects: []\n";
    ProcessOptions po;
    po.contentDir = PRECINCT_CONTENT_DIR;
    po.dataDir = (dir / "data").string();
    po.settingsFile = (dir / "settings.yaml").string();
    process = std::make_unique<GameProcess>(po);
    process->start();
    auto& build = Engine::current().scenes().build;
    build.push_back({"bench_empty", (dir / "empty.yaml").string(), {}});
    empty = static_cast<int>(build.size()) - 1;
    build.push_back({"bench_scene", file.string(), {}});
    scene = static_cast<int>(build.size()) - 1;
    auto t0 = std::chrono::steady_clock::now();
    bool ok = toPlayable();  // fills the navmesh cache
    coldMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return ok && SceneManager::loadSceneImmediately(empty);
  }
  bool toPlayable() {
    if (!SceneManager::loadSceneImmediately(scene)) return false;
    Engine::current().frame(1.0 / 60.0);
    return true;
  }
  ~Rig() {
    if (process) process->stop();
    fs::remove_all(dir);
  }
};

fs::path sceneFile(const benchmark::State& state) { return fs::path(PRECINCT_CONTENT_DIR) / "scenes" / kScenes[state.range(0)]; }

bool present(benchmark::State& state) {
  fs::path file = sceneFile(state);
  if (fs::exists(file)) return true;
  state.SkipWithError((file.filename().string() + " is not in the content yet; nothing to measure").c_str());
  return false;
}

// The whole way: disk to the first frame run.
void BM_SceneToPlayable(benchmark::State& state) {
  if (!present(state)) return;
  Rig rig;
  if (!rig.open(sceneFile(state))) {
    state.SkipWithError("the scene does not load (see the log)");
    return;
  }
  std::size_t objects = 0;
  for (auto _ : state) {
    if (!rig.toPlayable()) {
      state.SkipWithError("the scene stopped loading (see the log)");
      break;
    }
    state.PauseTiming();
    objects = Engine::current().objectCount();
    SceneManager::loadSceneImmediately(rig.empty);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["cold_ms"] = rig.coldMs;
}

// The first stages alone: read and checked (range 1 = 0), and built to the side (range 1 = 1),
// as the asynchronous load's first step and its slices do them.
void BM_SceneStages(benchmark::State& state) {
  if (!present(state)) return;
  Rig rig;
  if (!rig.open(sceneFile(state))) {
    state.SkipWithError("the scene does not load (see the log)");
    return;
  }
  const bool build = state.range(1) == 1;
  for (auto _ : state) {
    auto job = SceneManager::beginLoad(rig.scene);
    job->step();
    if (build)
      while (!job->step()) {
      }
    state.PauseTiming();
    job.reset();  // the staged objects go
    state.ResumeTiming();
  }
}

// The floor of reading and checking: yaml-cpp's own parse of the same text.
void BM_YamlParseFloor(benchmark::State& state) {
  if (!present(state)) return;
  std::ifstream in(sceneFile(state));
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  for (auto _ : state) benchmark::DoNotOptimize(YAML::Load(text));
}

}  // namespace

BENCHMARK(BM_SceneToPlayable)->Arg(0)->Arg(1)->ArgName("scene")->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_SceneStages)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->ArgNames({"scene", "build"})->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_YamlParseFloor)->Arg(0)->Arg(1)->ArgName("scene")->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
