// The packages together in the shipped city, headless: 50 armed characters hunting the player
// on the city's navmesh (sight cone and line-of-sight cast every 0.2 s, shots heard by the
// others), each a humanoid figure posed by its animator, and 10 AI cars wandering the streets by
// road (lanes, corners, keeping their distance), while the player runs round the central block.
// Target: the packages' part of a frame (crowd + brains + cars) at most 0.5 ms.
//
// Each iteration is one engine frame at 60 fps. The counters split it:
//  physics_us  the physics phase (Bullet's step, contacts, the movers);
//  crowd_us    navigation: the DetourCrowd step and the agents' transforms;
//  cars_us     the car package's physics-step work: the AI drivers' decisions (car_ai_us) and the
//              raycast vehicles;
//  anim_us     the animation step (graphs, blends, IK, posing the 50 figures);
//  brains_us   everything else in the frame: the brains' updates and the engine's frame round
//              them (the cars' and their looks' per-frame updates included);
//  packages_us crowd + cars + brains, against the target; casts per frame and their time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/module.h"
#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_system.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/packages/npc/attack_handler.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/npc_senses.h"
#include "platform/packages/roads/module.h"
#include "platform/packages/roads/road_network.h"
#include "platform/packages/vehicle_look/module.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"

#include "bench/hunt_support.h"

using namespace platform;

namespace {

constexpr int kCharacters = 50;
constexpr int kCars = 10;
using Clock = std::chrono::steady_clock;

using bench_support::NoisyGun;
using bench_support::Timed;


struct City {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  PhysicsSystem physics;
  NavSystem nav;
  car::CarSystem carSystem;
  AnimationSystem animation;
  Timed physicsTimed{physics}, navTimed{nav}, carTimed{carSystem}, animTimed{animation};
  std::filesystem::path dir;
  GameObject* player = nullptr;
  std::vector<NPCBrain*> brains;
  std::vector<car::CarAIDriver*> drivers;

  City() {
    log::setEcho(false);
    scene_file::install();
    physics::registerModule();
    nav::registerModule();
    render::registerModule();
    anim::registerModule();
    vehicle_look::registerModule();
    roads::registerModule();
    car::registerModule();
    npc::registerModule();
    Physics::resetSettings();
    NavSystem::reset();
    AnimationSystem::reset();
    PhysicsSystem::interpolate = false;
    Random::seed(7);
    dir = std::filesystem::temp_directory_path() / ("city-traffic-bench-" + std::to_string(::getpid()));
    App::setDataDir(dir.string());
    Assets::load(PRECINCT_CONTENT_DIR);
    anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
    Physics::loadSettings(std::string(PRECINCT_CONTENT_DIR) + "/physics.yaml");
    engine->addSystem(&carTimed, car::CarSystem::kOrder);
    engine->addSystem(&physicsTimed, PhysicsSystem::kOrder);
    engine->addSystem(&physics.restorer(), PhysicsSystem::kRestoreOrder);
    engine->addSystem(&navTimed, NavSystem::kOrder);
    engine->addSystem(&animTimed, AnimationSystem::kOrder);
    SceneManager::setBuildList({{"city", std::string(PRECINCT_CONTENT_DIR) + "/scenes/city.yaml", {}}});
    if (!SceneManager::loadSceneImmediately(0)) throw std::runtime_error("the city did not load");
    engine->runFrames(1);

    player = GameObject::create("Player");
    player->setTag("Player");
    player->setLayer(11);
    player->transform().setPosition({-14, 0, -14});
    player->addComponent<CapsuleCollider>()->center = {0, 1, 0};
    player->addComponent<Rigidbody>()->setKinematic(true);
    player->addComponent<bench_support::SquareRunner>()->half = 14;
    auto* registry = GameObject::create("Registry")->addComponent<NPCRegistry>();
    registry->player = player;

    // Characters on the streets round the centre: the road lines x or z = ±42, then ±70.
    for (int i = 0; i < kCharacters; ++i) {
      float t = static_cast<float>(i % 13) / 13;
      float line = (i / 13) % 2 == 0 ? 42.0f : -42.0f;
      vec3 at = (i % 2 == 0) ? vec3{line, 0, -60 + 120 * t} : vec3{-60 + 120 * t, 0, line};
      GameObject* go = GameObject::create("Gangster " + std::to_string(i));
      go->setActive(false);
      go->setLayer(13);
      go->transform().setPosition(at);
      go->addComponent<Figure>()->rig = "humanoid";
      go->addComponent<Animator>()->graph = "humanoid";
      go->addComponent<NavMeshAgent>()->radius = 0.4f;
      go->addComponent<NoisyGun>();
      auto* brain = go->addComponent<NPCBrain>();
      brain->searchMask = 1 << 0 | 1 << 11;
      brain->wanderRadius = 0;
      brains.push_back(brain);
      go->setActive(true);
    }
    // The cars: the five shop cars twice, each on its own lane spread over the network.
    const roads::RoadGraph& g = roads::RoadNetwork::graph();
    std::vector<int> lanes;
    for (std::size_t i = 0; i < g.lanes().size(); ++i)
      if (g.lanes()[i].length > 15 && g.lanes()[i].speedLimit < 80) lanes.push_back(static_cast<int>(i));
    if (lanes.size() < kCars) throw std::runtime_error("the city has too few roads for the cars");
    std::size_t next = 0;
    for (int i = 0; i < kCars; ++i) {
      // Every few lanes round the network, passing over lanes where something is parked.
      int lane = -1;
      for (; next < lanes.size() * 4 && lane < 0; next += lanes.size() / kCars / 2 + 1) {
        int l = lanes[next % lanes.size()];
        if (Physics::overlapSphere(g.pointOn(l, 5) + vec3(0, 1.3f, 0), 1.1f).empty()) lane = l;
      }
      if (lane < 0) throw std::runtime_error("no clear lane for a car");
      std::string id = "car_" + std::to_string(i % 5 + 1);
      vec3 dir = g.laneDirection(lane);
      // The shop car's look, made a car as the scenes make it.
      GameObject* carObject = instantiate(*Assets::templ(id), g.pointOn(lane, 5) + vec3(0, 0.3f, 0), math::lookRotation(dir), nullptr);
      carObject->setActive(false);
      auto* box = carObject->addComponent<BoxCollider>();
      box->center = {0, 0.75f, 0};
      box->size = {1.7f, 0.75f, 4.0f};
      carObject->addComponent<Rigidbody>()->angularDrag = 0.1f;
      auto* c = carObject->addComponent<car::CarController>();
      c->car = id;
      c->readInput = false;
      auto* d = carObject->addComponent<car::CarAIDriver>();
      d->cruiseSpeed = 50;
      d->obstacleMask = 1 << 0 | 1 << 14;
      d->wander();
      carObject->setActive(true);
      drivers.push_back(d);
    }
    engine->runFrames(1);
    for (NPCBrain* b : brains) {
      b->huntingPlayer = true;
      b->huntPlayer();
    }
    engine->runFrames(180);  // under way
    physicsTimed.seconds = navTimed.seconds = carTimed.seconds = animTimed.seconds = 0;
  }
  ~City() {
    engine.reset();
    NavSystem::reset();
    PhysicsWorld::shutDown();
    Assets::clear();
    std::filesystem::remove_all(dir);
  }
};

void BM_City50CharactersAnd10Cars(benchmark::State& state) {
  City city;
  NPCSenses::countCasts = true;
  NPCSenses::counters = {};
  double frameSeconds = 0, driverSeconds = 0;
  int64_t frames = 0;
  // How long each car has stood still, and the longest any stood: traffic that locks up at a
  // junction shows here long before it shows in the frame time.
  std::vector<int> standing(city.drivers.size(), 0);
  int longestStand = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    city.engine->frame(1.0 / 60.0);
    frameSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    ++frames;
    for (std::size_t k = 0; k < city.drivers.size(); ++k) {
      bool still = std::abs(city.drivers[k]->getComponent<car::CarController>()->speed()) < 2;
      standing[k] = still ? standing[k] + 1 : 0;
      longestStand = std::max(longestStand, standing[k]);
    }
  }
  NPCSenses::countCasts = false;
  // The drivers' decisions alone, on the same world afterwards (the cars left as they are).
  {
    int64_t decisions = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < 200; ++i)
      for (car::CarAIDriver* d : city.drivers) {
        d->think(0.02f);
        ++decisions;
      }
    driverSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / static_cast<double>(decisions) * kCars;
  }
  double n = static_cast<double>(frames);
  double physics = city.physicsTimed.seconds / n, crowd = city.navTimed.seconds / n, cars = city.carTimed.seconds / n,
         anim = city.animTimed.seconds / n;
  double brains = frameSeconds / n - physics - crowd - cars - anim;
  double stepsPerFrame = 50.0 / 60.0;
  state.counters["physics_us"] = physics * 1e6;
  state.counters["crowd_us"] = crowd * 1e6;
  state.counters["cars_us"] = cars * 1e6;
  state.counters["car_ai_us"] = driverSeconds * stepsPerFrame * 1e6;
  state.counters["anim_us"] = anim * 1e6;
  state.counters["brains_us"] = brains * 1e6;
  state.counters["packages_us"] = (crowd + cars + brains) * 1e6;
  state.counters["casts"] = static_cast<double>(NPCSenses::counters.casts) / n;
  state.counters["casts_us"] = NPCSenses::counters.castSeconds / n * 1e6;
  int attacking = 0, seeing = 0, lanes = 0, moving = 0;
  for (NPCBrain* b : city.brains) {
    attacking += b->state == NPCState::Attack;
    seeing += b->targetVisible;
  }
  for (car::CarAIDriver* d : city.drivers) {
    lanes += d->pilot().lanesPassed();
    moving += d->getComponent<car::CarController>()->speed() > 5;
  }
  state.counters["attacking"] = attacking;
  state.counters["seeing"] = seeing;
  state.counters["car_lanes"] = lanes;
  state.counters["cars_moving"] = moving;
  state.counters["longest_stop_s"] = longestStand / 60.0;
}
BENCHMARK(BM_City50CharactersAnd10Cars)->Unit(benchmark::kMicrosecond)->Iterations(3000);
// Five minutes of the same, for the traffic's health (longest_stop_s, cars_moving) over a long run.
BENCHMARK(BM_City50CharactersAnd10Cars)->Name("BM_City5Minutes")->Unit(benchmark::kMicrosecond)->Iterations(18000);

}  // namespace

BENCHMARK_MAIN();
