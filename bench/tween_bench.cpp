// Tween costs next to their floor, measured in the same run: one tween phase over 10 000 live
// local-position tweens (each on its own object, endless yoyo so none ends) against the bare
// setLocalPosition calls they make, over the same transforms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

using namespace platform;

namespace {

constexpr int kTweens = 10000;

std::vector<Transform*> makeObjects(int n) {
  std::vector<Transform*> out;
  for (int i = 0; i < n; ++i) out.push_back(&GameObject::create("o" + std::to_string(i))->transform());
  return out;
}

void BM_TweenPhase10k(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  auto objects = makeObjects(kTweens);
  for (Transform* t : objects)
    tween::moveLocal(*t, {10, 0, 0}, 1).setEase(tween::Ease::InOutSine).setLoops(-1, tween::LoopType::Yoyo);
  engine.runFrames(2);
  auto& system = tween::TweenSystem::get();
  uint64_t frame = engine.clock().frameCount + 1;
  for (auto _ : state) system.update(1.0 / 60, 1.0 / 60, frame++);
  state.counters["tweens"] = tween::activeTweenCount();
}
BENCHMARK(BM_TweenPhase10k)->Unit(benchmark::kMicrosecond);

void BM_BareSetters10k(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  auto objects = makeObjects(kTweens);
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    float p = t - static_cast<float>(static_cast<int>(t));
    for (Transform* o : objects) o->setLocalPosition(vec3(10 * p, 0, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareSetters10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
