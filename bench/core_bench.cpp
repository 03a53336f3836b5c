// Engine-core costs next to their floors, measured in the same run:
//  - frame dispatch of 10 000 behaviours (half with lateUpdate) against a plain loop of virtual
//    calls over the same objects;
//  - building a generated 5 000-object scene file against yaml-cpp's bare parse of it;
//  - destroying 10 000 and 50 000 objects, each with a behaviour, the ways the game does it
//    (a scene unloading, a parent and its children, destroy() on a list in order), against
//    deleting as many plain heap objects. Each object should cost the same however many go.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/scene_file/scene_loader.h"

using namespace platform;

namespace {

struct Worker : Behaviour {
  float value = 0;
  void update() override { value += 1.0f; }
};
struct LateWorker : Behaviour {
  float value = 0;
  void update() override { value += 1.0f; }
  void lateUpdate() override { value -= 0.5f; }
  static void describe(Describe<LateWorker>& d) { d.field("value", &LateWorker::value); }
};

constexpr int kComponents = 10000;

void BM_FrameDispatch(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  for (int i = 0; i < kComponents; ++i) {
    GameObject* o = GameObject::create("o" + std::to_string(i));
    if (i % 2) o->addComponent<LateWorker>();
    else o->addComponent<Worker>();
  }
  engine.runFrames(2);
  for (auto _ : state) engine.frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

// The floor: the same objects' update (and half lateUpdate) through plain virtual calls.
void BM_PlainVirtualLoop(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  std::vector<Behaviour*> all, late;
  for (int i = 0; i < kComponents; ++i) {
    GameObject* o = GameObject::create("o" + std::to_string(i));
    if (i % 2) {
      late.push_back(o->addComponent<LateWorker>());
      all.push_back(late.back());
    } else {
      all.push_back(o->addComponent<Worker>());
    }
  }
  for (auto _ : state) {
    for (Behaviour* b : all) b->update();
    for (Behaviour* b : late) b->lateUpdate();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

std::string generatedScene(int objects) {
  std::string s = "objects:\n";
  for (int i = 0; i < objects / 5; ++i) {
    s += "  - name: Group" + std::to_string(i) + "\n    id: g" + std::to_string(i) + "\n    position: [" + std::to_string(i) +
         ", 0, 1]\n    components: [{type: LateWorker, value: 2}]\n    children:\n";
    for (int k = 0; k < 4; ++k)
      s += "      - {name: Item" + std::to_string(k) + ", rotation: [0, 90, 0], components: [{type: LateWorker, value: " +
           std::to_string(k) + "}]}\n";
  }
  return s;
}

void BM_SceneBuild5000(benchmark::State& state) {
  log::setEcho(false);
  registerType<LateWorker>();
  std::string text = generatedScene(5000);
  for (auto _ : state) {
    Engine engine;
    scene_file::install();
    auto roots = scene_file::buildFromString(text);
    benchmark::DoNotOptimize(roots.data());
    state.PauseTiming();  // tearing the scene down is not part of loading it
    roots.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneBuild5000)->Unit(benchmark::kMillisecond);

void BM_YamlParse5000(benchmark::State& state) {
  std::string text = generatedScene(5000);
  for (auto _ : state) {
    YAML::Node n = YAML::Load(text);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_YamlParse5000)->Unit(benchmark::kMillisecond);

// `shape` 0: a scene of roots unloads (last first); 1: one parent goes with its children;
// 2: destroy() on each child of one parent, first to last, in one frame.
void BM_Destroy(benchmark::State& state) {
  log::setEcho(false);
  const int n = static_cast<int>(state.range(0));
  const int shape = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = std::make_unique<Engine>();
    SceneManager::setBuildList({{"many", "", [] {}}, {"empty", "", [] {}}});
    SceneManager::loadSceneImmediately(0);
    GameObject* parent = shape == 0 ? nullptr : GameObject::create("Parent");
    std::vector<GameObject*> made;
    made.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      made.push_back(GameObject::create("o", parent ? &parent->transform() : nullptr));
      made.back()->addComponent<LateWorker>();
    }
    engine->runFrames(1);
    state.ResumeTiming();
    if (shape == 0) {
      SceneManager::loadSceneImmediately(1);
    } else if (shape == 1) {
      destroy(parent);
      engine->runFrames(1);
    } else {
      for (GameObject* o : made) destroy(o);
      engine->runFrames(1);
    }
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Destroy)
    ->ArgNames({"objects", "shape"})
    ->ArgsProduct({{10000, 50000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The floor: deleting as many heap objects, each through a virtual destructor.
void BM_DeletePlainObjects(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<LateWorker>> all;
    for (int i = 0; i < n; ++i) all.push_back(std::make_unique<LateWorker>());
    state.ResumeTiming();
    all.clear();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeletePlainObjects)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
