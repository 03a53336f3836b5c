// 50 armed characters hunting the player round a city block, headless: a 4 × 4 grid of 20 m
// blocks with 10 m streets, baked into the navmesh; the player runs a loop round the middle
// blocks at 4 m/s; every character has the hunt-the-player order, looks every 0.2 s (a sight
// cone, then a line-of-sight cast) and fires through its attack interface, whose every shot is
// heard by the others. Target: the packages' part of a frame at most 0.5 ms.
//
// Each iteration is one engine frame. The counters split it: crowd_us (the DetourCrowd step and
// the agents' transforms), physics_us (the physics phase), brain_us (everything else in the
// frame: the brains' updates and the engine's frame around them), casts_us and casts (the sight
// casts inside the brains, per frame). BM_CrowdOnly50 runs the same agents without brains, each
// re-aimed at the player every 0.2 s, as the floor the crowd alone costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/packages/npc/attack_handler.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/npc_senses.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

#include "bench/hunt_support.h"

using namespace platform;

namespace {

constexpr int kCharacters = 50;
using Clock = std::chrono::steady_clock;

using bench_support::NoisyGun;
using bench_support::Timed;


// Re-aims a bare agent at the player every 0.2 s: the floor without a brain.
struct Chaser final : Behaviour {
  Ref<Transform> player;
  double next = 0;
  void update() override {
    if (Time::time() < next) return;
    next = Time::time() + 0.2;
    getComponent<NavMeshAgent>()->setDestination(player->position());
  }
};

struct City {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  PhysicsSystem physics;
  NavSystem nav;
  Timed physicsTimed{physics};
  Timed navTimed{nav};
  std::filesystem::path dir;
  GameObject* player = nullptr;
  std::vector<NPCBrain*> brains;

  explicit City(bool withBrains) {
    log::setEcho(false);
    physics::registerModule();
    nav::registerModule();
    npc::registerModule();
    Physics::resetSettings();
    NavSystem::reset();
    Random::seed(7);
    dir = std::filesystem::temp_directory_path() / ("npc-bench-" + std::to_string(::getpid()));
    App::setDataDir(dir.string());
    engine->addSystem(&physicsTimed, PhysicsSystem::kOrder);
    engine->addSystem(&physics.restorer(), PhysicsSystem::kRestoreOrder);
    engine->addSystem(&navTimed, NavSystem::kOrder);

    box({0, -0.5f, 0}, {130, 1, 130});
    // Blocks of 20 m with 10 m streets: centres at ±15 and ±45.
    for (float x : {-45.0f, -15.0f, 15.0f, 45.0f})
      for (float z : {-45.0f, -15.0f, 15.0f, 45.0f}) box({x * 1.0f, 6, z}, {20, 12, 20});
    auto* surface = GameObject::create("Navigation")->addComponent<NavMeshSurface>();
    surface->layers = {0};
    surface->useCache = false;
    surface->bake();

    player = GameObject::create("Player");
    player->setTag("Player");
    player->setLayer(11);
    player->transform().setPosition({-15, 0, -15});
    player->addComponent<CapsuleCollider>()->center = {0, 1, 0};
    player->addComponent<Rigidbody>()->setKinematic(true);
    player->addComponent<bench_support::SquareRunner>()->half = 15;
    auto* registry = GameObject::create("Registry")->addComponent<NPCRegistry>();
    registry->player = player;

    // Spread over the outer streets (x or z at ±30 or ±60).
    for (int i = 0; i < kCharacters; ++i) {
      float t = static_cast<float>(i) / kCharacters;
      float lane = (i % 2 == 0) ? 30.0f : -30.0f;
      vec3 at = (i % 4 < 2) ? vec3{lane, 0, -55 + 110 * t} : vec3{-55 + 110 * t, 0, lane};
      GameObject* go = GameObject::create("Gangster " + std::to_string(i));
      go->setActive(false);
      go->setLayer(13);
      go->transform().setPosition(at);
      go->addComponent<NavMeshAgent>()->radius = 0.4f;
      if (withBrains) {
        go->addComponent<NoisyGun>();
        auto* brain = go->addComponent<NPCBrain>();
        brain->searchMask = 1 << 0 | 1 << 11;
        brain->wanderRadius = 0;
        brains.push_back(brain);
      } else {
        go->addComponent<Chaser>()->player = &player->transform();
      }
      go->setActive(true);
    }
    engine->runFrames(1);
    for (NPCBrain* b : brains) {
      b->huntingPlayer = true;
      b->huntPlayer();
    }
    engine->runFrames(120);  // under way
    physicsTimed.seconds = navTimed.seconds = 0;
  }
  ~City() {
    engine.reset();
    NavSystem::reset();
    PhysicsWorld::shutDown();
    std::filesystem::remove_all(dir);
  }
  GameObject* box(vec3 centre, vec3 size) {
    GameObject* go = GameObject::create("Block");
    go->transform().setPosition(centre);
    go->addComponent<BoxCollider>()->size = size;
    return go;
  }
};

void BM_Hunt50ArmedCharacters(benchmark::State& state) {
  City city(true);
  NPCSenses::countCasts = true;
  NPCSenses::counters = {};
  double frameSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    city.engine->frame(1.0 / 60.0);
    frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
  }
  NPCSenses::countCasts = false;
  double n = static_cast<double>(frames);
  double crowd = city.navTimed.seconds / n, physics = city.physicsTimed.seconds / n;
  state.counters["crowd_us"] = crowd * 1e6;
  state.counters["physics_us"] = physics * 1e6;
  state.counters["brain_us"] = (frameSeconds / n - crowd - physics) * 1e6;
  state.counters["casts_us"] = NPCSenses::counters.castSeconds / n * 1e6;
  state.counters["casts"] = static_cast<double>(NPCSenses::counters.casts) / n;
  int attacking = 0, seeing = 0, shots = 0;
  for (NPCBrain* b : city.brains) {
    attacking += b->state == NPCState::Attack;
    seeing += b->targetVisible;
    shots += b->attackCalls();
  }
  state.counters["attacking"] = attacking;
  state.counters["seeing"] = seeing;
  state.counters["attack_calls"] = shots;
}
BENCHMARK(BM_Hunt50ArmedCharacters)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_CrowdOnly50(benchmark::State& state) {
  City city(false);
  for (auto _ : state) city.engine->frame(1.0 / 60.0);
  state.counters["crowd_us"] = city.navTimed.seconds / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_CrowdOnly50)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
