// Car package costs, headless:
//  - 10 AI cars lapping routes in a simple walled world: the package's share of a frame (the
//    drivers' decisions and the raycast vehicles, timed around the car system in each physics
//    step, plus the wheel nodes' per-frame update), against the 0.5 ms the packages share;
//  - 20 cars flat out down an open plain: one physics step through the package and the physics layer,
//    against a bare Bullet world in the same process holding the same 20 raycast vehicles
//    (same chassis, wheels, tuning and drive), stepped in a plain loop.
#include <benchmark/benchmark.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

using namespace platform;
using namespace platform::car;
using Steady = std::chrono::steady_clock;

namespace {

// Stamps the clock at one point of each physics step; the pair around a span adds it up.
struct Stopwatch {
  Steady::time_point started;
  double seconds = 0;
  long steps = 0;
};
struct StartStamp final : System {
  Stopwatch* w = nullptr;
  void physicsStep(float) override { w->started = Steady::now(); }
};
struct StopStamp final : System {
  Stopwatch* w = nullptr;
  void physicsStep(float) override {
    w->seconds += std::chrono::duration<double>(Steady::now() - w->started).count();
    ++w->steps;
  }
};

constexpr vec3 kWheels[] = {{-0.8f, 0.35f, 1.25f}, {0.8f, 0.35f, 1.25f}, {-0.8f, 0.35f, -1.25f}, {0.8f, 0.35f, -1.25f}};
// The plain: ten 400 m tiles end to end along z (one huge box would spoil the wheels' rays),
// long enough for 40 s flat out.
constexpr float kTile = 400;
constexpr int kTiles = 10;
constexpr vec3 kBodyCentre{0, 0.75f, 0}, kBodySize{1.7f, 0.7f, 4.0f};

struct World {
  explicit World(bool walls = true) {
    log::setEcho(false);
    engine = std::make_unique<Engine>();
    physics::registerModule();
    car::registerModule();
    Physics::resetSettings();
    PhysicsSystem::interpolate = false;
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&carSystem, CarSystem::kOrder);
    if (walls) box({0, -0.5f, 0}, {kTile, 1, kTile});
    else
      for (int i = 0; i < kTiles; ++i) box({0, -0.5f, kTile * (static_cast<float>(i) - kTiles / 2 + 0.5f)}, {kTile, 1, kTile});
    if (!walls) return;
    for (vec3 p : {vec3(0, 1.5f, 150), vec3(0, 1.5f, -150)}) box(p, {300, 3, 1});
    for (vec3 p : {vec3(150, 1.5f, 0), vec3(-150, 1.5f, 0)}) box(p, {1, 3, 300});
  }
  ~World() {
    engine.reset();
    PhysicsWorld::shutDown();
  }
  void box(vec3 p, vec3 size) {
    GameObject* g = GameObject::create("Box");
    g->transform().setPosition(p);
    g->addComponent<BoxCollider>()->size = size;
  }
  CarController* car(vec3 p, bool ai) {
    GameObject* go = GameObject::create("Car");
    go->setActive(false);
    go->transform().setPosition(p);
    go->addComponent<Rigidbody>();
    auto* collider = go->addComponent<BoxCollider>();
    collider->center = kBodyCentre;
    collider->size = kBodySize;
    for (int i = 0; i < 4; ++i) GameObject::create("Wheel" + std::to_string(i), &go->transform())->transform().setLocalPosition(kWheels[i]);
    auto* c = go->addComponent<CarController>();
    c->car = "car_2";
    c->readInput = false;
    if (ai) go->addComponent<CarAIDriver>();
    go->setActive(true);
    return c;
  }
  void bracket(int from, int to, Stopwatch& w) {
    start.w = stop.w = &w;
    engine->addSystem(&start, from);
    engine->addSystem(&stop, to);
  }
  std::unique_ptr<Engine> engine;
  PhysicsSystem physicsSystem;
  CarSystem carSystem;
  StartStamp start;
  StopStamp stop;
};

void BM_TenAICarsOnRoutes(benchmark::State& state) {
  World w;
  std::vector<CarController*> cars;
  for (int i = 0; i < 10; ++i) {
    float r = 30 + 10.0f * static_cast<float>(i % 5);
    float side = i < 5 ? 1.0f : -1.0f;
    CarController* c = w.car({-r, 0.3f, side * 20 - 5}, true);
    std::vector<Ref<Transform>> route;
    for (vec3 p : {vec3(-r, 0, r), vec3(r, 0, r), vec3(r, 0, -r), vec3(-r, 0, -r)}) {
      GameObject* n = GameObject::create("Node");
      n->transform().setPosition(p);
      route.emplace_back(&n->transform());
    }
    c->getComponent<CarAIDriver>()->setRoute(route, true);
    cars.push_back(c);
  }
  w.engine->runFrames(120);
  Stopwatch steps;
  w.bracket(CarSystem::kOrder - 1, CarSystem::kOrder + 1, steps);
  double wheelSeconds = 0;
  long frames = 0;
  for (auto _ : state) {
    w.engine->frame(1.0 / 60.0);
    // The wheels' per-frame pose update, timed on its own (the engine ran it inside the frame too).
    auto t0 = Steady::now();
    for (CarController* c : cars) c->lateUpdate();
    wheelSeconds += std::chrono::duration<double>(Steady::now() - t0).count();
    ++frames;
  }
  double stepMs = steps.seconds * 1e3 / static_cast<double>(frames);
  double wheelMs = wheelSeconds * 1e3 / static_cast<double>(frames);
  state.counters["package_ms_per_frame"] = stepMs + wheelMs;
  state.counters["drive_ms_per_frame"] = stepMs;
  state.counters["wheels_ms_per_frame"] = wheelMs;
  int laps = 0;
  for (CarController* c : cars) laps += c->getComponent<CarAIDriver>()->laps();
  state.counters["laps"] = laps;
}
BENCHMARK(BM_TenAICarsOnRoutes)->Unit(benchmark::kMillisecond)->Iterations(3000);

// The same car in a bare Bullet world: chassis box above the centre of mass, four ray wheels.
struct BareWorld {
  BareWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
    world.setGravity({0, -9.81f, 0});
    world.setForceUpdateAllAabbs(false);
    groundShape = std::make_unique<btBoxShape>(btVector3(kTile / 2, 0.5f, kTile / 2));
    for (int i = 0; i < kTiles; ++i) {
      // Static rigid bodies: Bullet's default vehicle raycaster only stands on rigid bodies.
      auto tile = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, groundShape.get()));
      tile->setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, kTile * (static_cast<float>(i) - kTiles / 2 + 0.5f)}));
      world.addRigidBody(tile.get());
      ground.push_back(std::move(tile));
    }
    box = std::make_unique<btBoxShape>(btVector3(kBodySize.x / 2, kBodySize.y / 2, kBodySize.z / 2));
    chassisShape = std::make_unique<btCompoundShape>();
    chassisShape->addChildShape(btTransform(btQuaternion::getIdentity(), {kBodyCentre.x, kBodyCentre.y, kBodyCentre.z}), box.get());
    raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
  }
  ~BareWorld() {
    for (auto& v : vehicles) world.removeVehicle(v.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& tile : ground) world.removeRigidBody(tile.get());
  }
  void add(vec3 p, float mass) {
    btVector3 inertia;
    chassisShape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, chassisShape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
    body->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(body.get());
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = 35;
    t.m_suspensionCompression = 0.45f * std::sqrt(35.0f);
    t.m_suspensionDamping = 0.7f * std::sqrt(35.0f);
    t.m_maxSuspensionTravelCm = 25;
    t.m_frictionSlip = 2.2f;
    t.m_maxSuspensionForce = 1e6f;
    auto v = std::make_unique<btRaycastVehicle>(t, body.get(), raycaster.get());
    v->setCoordinateSystem(0, 1, 2);
    for (vec3 w : kWheels) {
      btWheelInfo& wi = v->addWheel({w.x, w.y + 0.3f, w.z}, {0, -1, 0}, {-1, 0, 0}, 0.3f, 0.35f, t, w.z > 0);
      wi.m_rollInfluence = 0.1f;
    }
    world.addVehicle(v.get());
    bodies.push_back(std::move(body));
    vehicles.push_back(std::move(v));
  }
  // Flat out along +z with the same drive curve as the controller's (a0 and top speed given).
  void step(float dt, float mass, float a0, float topSpeed) {
    for (auto& v : vehicles) {
      float x = std::max(0.0f, static_cast<float>(v->getCurrentSpeedKmHour())) / topSpeed;
      float force = x >= 1 ? 0 : mass * a0 * (1 - x * x * x) / 4;
      for (int i = 0; i < 4; ++i) v->applyEngineForce(force, i);
    }
    world.stepSimulation(dt, 0, dt);
  }
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  std::unique_ptr<btCollisionShape> groundShape, box;
  std::unique_ptr<btCompoundShape> chassisShape;
  std::vector<std::unique_ptr<btRigidBody>> ground;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

void BM_TwentyCarsAgainstBareBullet(benchmark::State& state) {
  // Twenty cars abreast, 20 m apart, flat out down an open plain in both worlds.
  World w(false);
  BareWorld bare;
  std::vector<CarController*> cars;
  for (int i = 0; i < 20; ++i) {
    vec3 p{-190 + 20.0f * static_cast<float>(i), 0.3f, -1900};
    cars.push_back(w.car(p, false));
    bare.add(p, 1450);
  }
  CarCommand flatOut;
  flatOut.throttle = 1;
  for (CarController* c : cars) c->drive(flatOut);
  // The controller's launch a0 for the Pursuit Sedan (190 km/h, 0–100 in 5 s).
  const float a0 = 5.86f, top = 190;
  w.engine->runFrames(60);
  float dt = Time::fixedDeltaTime();
  for (int i = 0; i < 50; ++i) bare.step(dt, 1450, a0, top);
  // One package step: the cars and the physics layer's whole step (the bare loop's equivalent).
  Stopwatch ours;
  w.bracket(CarSystem::kOrder - 1, PhysicsSystem::kOrder + 1, ours);
  double bareSeconds = 0;
  long bareSteps = 0;
  for (auto _ : state) {
    uint64_t target = PhysicsWorld::current().stepCount() + 1;
    while (PhysicsWorld::current().stepCount() < target) w.engine->frame(1.0 / 60.0);
    auto t0 = Steady::now();
    bare.step(dt, 1450, a0, top);
    bareSeconds += std::chrono::duration<double>(Steady::now() - t0).count();
    ++bareSteps;
  }
  double oursUs = ours.seconds * 1e6 / static_cast<double>(ours.steps);
  double bareUs = bareSeconds * 1e6 / static_cast<double>(bareSteps);
  state.counters["ours_us_per_step"] = oursUs;
  state.counters["bare_us_per_step"] = bareUs;
  state.counters["ratio"] = oursUs / bareUs;
  state.counters["ours_kmh"] = cars[0]->speed();
  state.counters["bare_kmh"] = bare.vehicles[0]->getCurrentSpeedKmHour();
}
BENCHMARK(BM_TwentyCarsAgainstBareBullet)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
