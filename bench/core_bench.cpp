// Engine-core costs next to their floors, measured in the same run:
//  - frame dispatch of 10 000 behaviours (half with lateUpdate) against a plain loop of virtual
//    calls over the same objects;
//  - building a generated 5 000-object scene file against yaml-cpp's bare parse of it.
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

}  // namespace

BENCHMARK_MAIN();
