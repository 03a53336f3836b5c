// Pointer hit-testing over 2 000 widgets: 20 panels of 100 buttons (each with an image) on two
// overlay canvases; one query is EventSystem::raycast at a point that hits a button near the
// bottom of the draw order (the worst case walks nearly every widget), and one that hits nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

using namespace platform;
using namespace platform::ui;

namespace {

void build() {
  App::setScreen({1280, 720, 96});
  for (int c = 0; c < 2; ++c) {
    GameObject* canvas = GameObject::create("Canvas" + std::to_string(c));
    canvas->addComponent<Canvas>()->sortingOrder = c;
    for (int p = 0; p < 10; ++p) {
      GameObject* panel = GameObject::create("Panel" + std::to_string(p), &canvas->transform());
      auto* prt = panel->addComponent<RectTransform>();
      prt->anchorMin = {0, 0};
      prt->anchorMax = {1, 1};
      prt->sizeDelta = {0, 0};
      for (int b = 0; b < 100; ++b) {
        GameObject* o = GameObject::create("B" + std::to_string(b), &panel->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->sizeDelta = {40, 40};
        // Spread over the screen; canvas 0's first panel's first button sits at the far corner.
        rt->anchoredPosition = {-900 + (b % 10) * 150.0f + p * 7.0f, -500 + (b / 10) * 100.0f + c * 3.0f};
        o->addComponent<Image>();
        o->addComponent<Button>();
      }
    }
  }
}

void BM_Raycast2000Hit(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  build();
  engine.runFrames(1);
  // Canvas 0, panel 0, button 0: below everything else in the draw order.
  Transform* target = GameObject::find("/Canvas0/Panel0/B0")->transform().parent()->child(0);
  vec2 p = target->gameObject().getComponent<RectTransform>()->screenRect().min + vec2(1, 1);
  for (auto _ : state) benchmark::DoNotOptimize(EventSystem::raycast(p));
  state.counters["widgets"] = 2000;
}
BENCHMARK(BM_Raycast2000Hit)->Unit(benchmark::kMicrosecond);

void BM_Raycast2000Miss(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  build();
  engine.runFrames(1);
  for (auto _ : state) benchmark::DoNotOptimize(EventSystem::raycast({1279, 719}));
}
BENCHMARK(BM_Raycast2000Miss)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
