/*
 * Runs the same cases on the platform engine, plus a crowd case and one that combines most of the
 * others. Each case builds an OurWorld with the city in it, adds objects through the add functions
 * and lets timeFrames call frame(), which drives the engine. The per-frame work sits in small
 * Behaviours that the engine updates: path walkers, ray casters, character walkers, car scripts
 * and spinners. Those that follow a frame schedule read benchFrame, which the case must set before
 * each frame. The spawns, schedules and control formulas match the bare cases, so the two sides
 * can be compared.
 */
#include "bench/peer_world/ours.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <memory>

#include "bench/peer_world/bare_detour.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "platform/core/time.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

using namespace platform;

namespace peer {

NavMeshSettings ourBakeSettings() {
  const PeerBakeSettings p;
  NavMeshSettings s;
  s.cellSize = p.cs;
  s.cellHeight = p.ch;
  s.agentHeight = p.agentHeight;
  s.agentRadius = p.agentRadius;
  s.agentMaxClimb = p.agentMaxClimb;
  s.agentMaxSlope = p.agentMaxSlope;
  s.regionMinSize = p.regionMinSize;
  s.regionMergeSize = p.regionMergeSize;
  s.edgeMaxLength = p.edgeMaxLength;
  s.edgeMaxError = p.edgeMaxError;
  s.vertsPerPoly = p.vertsPerPoly;
  s.detailSampleDistance = p.detailSampleDistance;
  s.detailSampleMaxError = p.detailSampleMaxError;
  // bareNavBake runs none of these three filters, so they are off here as well to keep the two
  // bakes alike.
  s.filterLowHangingObstacles = s.filterLedgeSpans = s.filterWalkableLowHeightSpans = false;
  return s;
}

namespace {

// The peer's damping of 0.1 a second as our drag, which loses drag × dt of the speed a step:
// (1 − drag·0.02)^50 = 0.9.
const float kPeerDrag = (1 - std::pow(0.9f, 0.02f)) / 0.02f;

// A headless engine with physics and navigation, and the city as static colliders.
struct OurWorld {
  std::unique_ptr<Engine> engine;
  PhysicsSystem physics;
  NavSystem crowd;
  car::CarSystem cars;
  // Stays null unless the world was built with navigation on; only such cases may call bake on it.
  NavMeshSurface* surface = nullptr;

  // Settings that live outside the object are reset first, so nothing set earlier in the process
  // carries over, and gravity is set after that reset. The systems are added before the city is
  // created, and the boxes go in as one batch.
  OurWorld(const World& world, bool navigation) {
    log::setEcho(false);
    engine = std::make_unique<Engine>();
    physics::registerModule();
    nav::registerModule();
    car::registerModule();
    Physics::resetSettings();
    Physics::setGravity({0, -9.8f, 0});
    PhysicsSystem::interpolate = false;
    NavSystem::reset();
    engine->addSystem(&physics, PhysicsSystem::kOrder);
    engine->addSystem(&crowd, NavSystem::kOrder);
    engine->addSystem(&cars, car::CarSystem::kOrder);
    engine->beginBatch();
    addBox("Ground", world.ground);
    int n = 0;
    for (const Box& b : world.buildings) addBox("Building " + std::to_string(n++), b);
    if (navigation) {
      surface = GameObject::create("Navigation")->addComponent<NavMeshSurface>();
      surface->settings = ourBakeSettings();
      // Makes every bake do the real work; ourNavBake turns the cache on later for its second
      // measurement.
      surface->useCache = false;
    }
    engine->endBatch();
  }
  // The engine holds pointers to the three systems. As members declared after it they would be
  // destroyed before it, so it is torn down here while they still exist.
  ~OurWorld() {
    engine.reset();
    NavSystem::reset();
    PhysicsWorld::shutDown();
  }
  static void addBox(const std::string& name, const Box& b) {
    GameObject* go = GameObject::create(name);
    go->transform().setPosition(b.centre);
    auto* c = go->addComponent<BoxCollider>();
    // Box stores half extents and the collider takes full edges: a half extent of 5 gives a size
    // of 10.
    c->size = b.halfExtents * 2.0f;
    c->material.friction = 1;
    c->material.bounciness = 0;
  }
  void frame() { engine->frame(Timing::kFrame); }
};

// The current frame number, for Behaviours whose update() gets no argument. The navigation,
// raycast and full cases set it just before ours.frame(); a case that adds a PathWalker or
// RayCaster without doing so would repeat frame 0's schedule.
int benchFrame = 0;

// The navigation case's script node: asks for a path on its frames and walks it every frame.
class PathWalker final : public Behaviour {
 public:
  // Points into the caller's list of plans, which must stay put while frames run.
  const PathAgentPlan* plan = nullptr;
  std::size_t asked = 0;
  PathFollower follower;
  NavMeshPath path;

  // Takes the position from the transform, lets the shared PathFollower walk it and writes it
  // back. On the agent's frames, once in 120, the old corners are dropped before the query, so an
  // agent without a path stands still. asked moves on even then, and the next query goes to the
  // next target.
  void update() override {
    follower.position = transform().position();
    if (benchFrame % 120 == plan->phase) {
      follower.corners.clear();
      follower.next = 0;
      if (NavMesh::calculatePath(follower.position, plan->targets[asked], path)) follower.corners = path.corners;
      ++asked;
    }
    follower.advance(1.5f * Time::deltaTime());
    transform().setPosition(follower.position);
  }
};

class RayCaster final : public Behaviour {
 public:
  const std::vector<std::vector<Ray>>* sets = nullptr;
  long hits = 0, casts = 0;
  void update() override {
    RaycastHit hit;
    for (const Ray& r : (*sets)[static_cast<std::size_t>(benchFrame % 60)]) {
      // Dividing by 100 gives a unit direction only because the rays are 100 m long: from (0, 0,
      // 0) to (100, 0, 0) becomes (1, 0, 0). The same 100 is the range passed to the cast.
      vec3 d = r.to - r.from;
      hits += Physics::raycast(r.from, d / 100.0f, hit, 100.0f);
      ++casts;
    }
  }
};

// The capsule control of bareCharacters as a script. All walkers draw from one generator through
// rng, so the order in which they run decides which walker gets which turn.
class Walker final : public Behaviour {
 public:
  CharacterMover* mover = nullptr;
  Lcg* rng = nullptr;
  float heading = 0;
  vec3 velocity{0};
  int* turns = nullptr;
  void fixedUpdate() override {
    float dt = Time::fixedDeltaTime();
    // x and z are rebuilt from the heading each step; only the fall speed is carried over.
    velocity = {std::cos(heading) * 1.5f, velocity.y - 9.8f * dt, std::sin(heading) * 1.5f};
    // move takes a distance, not a speed: 1.5 m/s over a 0.02 s step is 0.03 m.
    int flags = mover->move(velocity * dt);
    // Reading the velocity back brings in what the move did to the fall speed. Without it, gravity
    // would go on adding up while the walker stands on the floor.
    velocity = mover->velocity();
    if (flags & CollidedSides) {
      // Between a quarter turn and more, by the draw: u() = 0.5 turns the walker right round.
      heading += 3.14159265f * (0.5f + static_cast<float>(rng->u()));
      ++*turns;
    }
  }
};

// A vehicles-case car's script: the file's raw controls every physics step.
class CarScript final : public Behaviour {
 public:
  car::CarController* car = nullptr;
  int step = 0;
  void fixedUpdate() override {
    // Time is counted in physics steps from this script's first one, as in bareVehicles, so both
    // sides steer alike however the steps fall into frames.
    float t = static_cast<float>(step++) * Time::fixedDeltaTime();
    car::RawCarCommand c;
    c.engineForce = 1500;
    // Swings between 0.1 and -0.1 rad every 3 s; at step 75 of 0.02 s, t = 1.5 and the cosine is
    // -1.
    c.steering = 0.1f * std::cos(2 * 3.14159265f * t / 3);
    car->driveRaw(c);
  }
};

// The full case's script nodes: each turns about y by the frame's delta (radians).
class Spinner final : public Behaviour {
 public:
  void update() override { transform().rotate(vec3(0, Time::deltaTime() * math::kRad2Deg, 0)); }
};

// What each case adds to the world, each part from a generator of its own (seed 1, as in its
// own case), so the full case places everything where the single cases do.

std::vector<Rigidbody*> addBodies() {
  Lcg rng;
  std::vector<Rigidbody*> bodies;
  int n = 0;
  for (const BodySpawn& s : bodySpawns(rng)) {
    GameObject* go = GameObject::create("Body " + std::to_string(n++));
    go->transform().setPosition(s.position);
    go->transform().setRotation(s.rotation());
    // Held as the common base, so friction and bounce are set once for both kinds.
    Collider* c = nullptr;
    if (s.cube) c = go->addComponent<BoxCollider>();  // 1 m: the default size
    else c = go->addComponent<SphereCollider>();     // radius 0.5: the default
    c->material.friction = 1;
    c->material.bounciness = 0;
    auto* rb = go->addComponent<Rigidbody>();
    rb->mass = 1;
    rb->drag = rb->angularDrag = kPeerDrag;
    // Matches DISABLE_DEACTIVATION on the bare side: without it, bodies at rest could drop out of
    // the work being timed.
    rb->canSleep = false;  // the peer's can_sleep = false
    bodies.push_back(rb);
  }
  return bodies;
}

// The caster keeps the address of sets, so the caller's vector has to live as long as frames run.
RayCaster* addRays(std::vector<std::vector<Ray>>& sets) {
  Lcg rng;
  sets = raySets(rng);
  auto* caster = GameObject::create("Rays")->addComponent<RayCaster>();
  caster->sets = &sets;
  return caster;
}

// The walkers hold pointers to rng and turns, so this must neither move nor go out of scope before
// the last frame.
struct Characters {
  Lcg rng;  // the walkers' turns draw from it after the spawns
  int turns = 0;
  std::vector<CharacterMover*> movers;
};
void addCharacters(const World& world, Characters& out) {
  int n = 0;
  for (const CharacterSpawn& s : characterSpawns(world, out.rng)) {
    GameObject* go = GameObject::create("Character " + std::to_string(n++));
    go->transform().setPosition(s.position);
    auto* m = go->addComponent<CharacterMover>();
    m->setRadius(0.4f);
    // The full height, caps included: the bare capsule's 1.0 plus two radii of 0.4.
    m->setHeight(1.8f);
    m->stepOffset = 0;  // the peer's move_and_slide climbs no steps
    auto* w = go->addComponent<Walker>();
    w->mover = m;
    w->rng = &out.rng;
    w->heading = s.heading;
    w->turns = &out.turns;
    out.movers.push_back(m);
  }
}

// The file's car: a 1 000 kg Rigidbody with a 1.8 × 0.8 × 4.2 m box at its origin, four wheel
// nodes a rest length below the mounts at (±0.85, −0.2, ±1.35), the controller in raw mode on
// the file's suspension and tyres.
std::vector<car::CarController*> addCars() {
  // Front pair first, then the rear, in the order bareVehicles adds its wheels.
  const vec3 mounts[] = {{0.85f, -0.2f, 1.35f}, {-0.85f, -0.2f, 1.35f}, {0.85f, -0.2f, -1.35f}, {-0.85f, -0.2f, -1.35f}};
  const float rest = 0.3f;
  std::vector<car::CarController*> cars;
  int n = 0;
  for (const CarSpawn& s : carSpawns()) {
    GameObject* go = GameObject::create("Car " + std::to_string(n++));
    // The car is put together while inactive and switched on at the end, when its wheels, settings
    // and script pointer are all in place.
    go->setActive(false);
    go->transform().setPosition(s.position);
    go->transform().setRotation(math::angleAxis(90, math::kUp));  // forward (+z) along +x
    auto* rb = go->addComponent<Rigidbody>();
    rb->mass = 1000;
    rb->drag = rb->angularDrag = kPeerDrag;
    rb->canSleep = false;
    auto* box = go->addComponent<BoxCollider>();
    // Full edges: twice the bare chassis's half extents of 0.9, 0.4 and 2.1.
    box->size = {1.8f, 0.8f, 4.2f};
    box->material.friction = 1;
    box->material.bounciness = 0;
    // A wheel node sits the rest length under its mount: y = -0.2 - 0.3 = -0.5 in the car's space.
    for (int i = 0; i < 4; ++i)
      GameObject::create("Wheel" + std::to_string(i), &go->transform())->transform().setLocalPosition(mounts[i] - vec3(0, rest, 0));
    auto* c = go->addComponent<car::CarController>();
    c->readInput = false;
    c->raw = true;
    c->wheelRadius = 0.38f;
    c->suspensionRestLength = rest;
    // In metres; the bare tuning gives the same travel as 25 cm.
    c->suspensionTravel = 0.25f;
    c->suspensionStiffness = 40;
    c->maxSuspensionForce = 12000;
    c->suspensionCompression = 0.83f;
    // Carries the value that the bare tuning calls suspension damping.
    c->suspensionRelaxation = 0.88f;
    c->grip = 10.5f;
    go->addComponent<CarScript>()->car = c;
    go->setActive(true);
    cars.push_back(c);
  }
  return cars;
}

// Each walker keeps a pointer to its element of plans, so the vector must not be resized or freed
// while frames run. Both callers hold it as a local beside the world.
void addPathWalkers(const std::vector<PathAgentPlan>& plans) {
  for (std::size_t i = 0; i < plans.size(); ++i) {
    GameObject* go = GameObject::create("Agent " + std::to_string(i));
    go->transform().setPosition(plans[i].start);
    go->addComponent<PathWalker>()->plan = &plans[i];
  }
}

void addSpinners() {
  // 40 rows of 50 make 2 000 nodes, 2 m apart, from 0 to 98 in x and 0 to 78 in z. Row 1, column 3
  // is number 53.
  for (int iz = 0; iz < 40; ++iz)
    for (int ix = 0; ix < 50; ++ix) {
      GameObject* go = GameObject::create("Script " + std::to_string(iz * 50 + ix));
      go->transform().setPosition({static_cast<float>(ix) * 2, 1, static_cast<float>(iz) * 2});
      go->addComponent<Spinner>();
    }
}

// speed() is in km/h, so 54 gives 15 m/s. Starting from 0 means that an empty list, or cars that
// all roll backwards, gives 0.
float fastest(const std::vector<car::CarController*>& cars) {
  float v = 0;
  for (auto* c : cars) v = std::max(v, c->speed() / 3.6f);
  return v;
}

}  // namespace

// Bakes three times. The first run, with the cache off, is the one returned. The cache is then
// switched on in a directory of its own: the second bake fills it and the third, timed separately,
// should load from it. lastLoad().fromCache tells which happened.
double ourNavBake(const World& world) {
  OurWorld ours(world, true);
  // The whole bake() as the peer times its bake call: the colliders into triangles, then Recast.
  auto baking = std::chrono::steady_clock::now();
  ours.surface->bake();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - baking).count();
  const NavMeshLoad& load = ours.surface->lastLoad();
  // A failed bake leaves load.mesh null; the counts then print as 0, followed by the error text.
  std::fprintf(stderr, "navbake: %d tiles, %d polygons, %.1f ms of it in Recast%s%s\n", load.mesh ? load.mesh->tileCount() : 0,
               load.mesh ? load.mesh->polyCount() : 0, load.bakeMilliseconds, load.error.empty() ? "" : ", ", load.error.c_str());
  // What a second load of the scene costs: the same surface with its cache (not timed above).
  std::string dir = (std::filesystem::temp_directory_path() / ("peer-world-navmesh-" + std::to_string(::getpid()))).string();
  App::setDataDir(dir);
  ours.surface->useCache = true;
  ours.surface->bake();
  auto started = std::chrono::steady_clock::now();
  ours.surface->bake();
  double cached = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "navbake: a second load from the cache takes %.1f ms (%s), geometry gathering included\n", cached,
               ours.surface->lastLoad().fromCache ? "from the cache" : "NOT from the cache");
  std::error_code ec;
  // The error code overload does not throw, so a failed clean-up cannot lose the measured time.
  std::filesystem::remove_all(dir, ec);
  return ms;
}

Figures ourNavigation(const World& world) {
  OurWorld ours(world, true);
  // The bake comes before timeFrames, so the frames pay for the queries and the walking but not
  // for the mesh.
  ours.surface->bake();
  Lcg rng;
  auto plans = pathAgentPlans(world, rng);
  addPathWalkers(plans);
  return timeFrames([&](int k) {
    benchFrame = k;
    ours.frame();
  });
}

// The same agents and targets as the navigation case, but moved by NavMeshAgent instead of
// PathWalker: the lambda only hands out destinations on each agent's frames, and ours.frame() does
// the rest.
Figures ourCrowd(const World& world) {
  OurWorld ours(world, true);
  ours.surface->bake();
  Lcg rng;
  auto plans = pathAgentPlans(world, rng);
  std::vector<NavMeshAgent*> agents;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    GameObject* go = GameObject::create("Agent " + std::to_string(i));
    go->transform().setPosition(plans[i].start);
    auto* a = go->addComponent<NavMeshAgent>();
    a->speed = 1.5f;
    a->radius = 0.4f;
    a->height = 1.8f;
    agents.push_back(a);
  }
  std::vector<std::size_t> asked(plans.size(), 0);
  Figures f = timeFrames([&](int k) {
    for (std::size_t i = 0; i < plans.size(); ++i)
      if (k % 120 == plans[i].phase) agents[i]->setDestination(plans[i].targets[asked[i]++]);
    ours.frame();
  });
  std::fprintf(stderr, "crowd: %d of %zu agents on the crowd\n", NavSystem::crowdAgentCount(), agents.size());
  return f;
}

// Nothing but static colliders, so this shows what a frame costs before a case adds its own
// objects.
Figures ourCity(const World& world) {
  OurWorld ours(world, false);
  return timeFrames([&](int) { ours.frame(); });
}

Figures ourBodies(const World& world) {
  OurWorld ours(world, false);
  auto bodies = addBodies();
  Figures f = timeFrames([&](int) { ours.frame(); });
  int sleeping = 0;
  float lowest = 1e9f;
  // With canSleep off, the sleeping count should stay 0. The lowest height reveals a body that
  // fell through the ground: it would be far below 0.
  for (Rigidbody* b : bodies) sleeping += b->isSleeping(), lowest = std::min(lowest, b->position().y);
  std::fprintf(stderr, "bodies: %d of 500 asleep at the end, lowest at y = %.2f\n", sleeping, lowest);
  return f;
}

Figures ourRaycasts(const World& world) {
  OurWorld ours(world, false);
  std::vector<std::vector<Ray>> sets;
  RayCaster* caster = addRays(sets);
  Figures f = timeFrames([&](int k) {
    benchFrame = k;
    ours.frame();
  });
  // The share of hits can be set against the one bareRaycasts prints; a clear difference would
  // mean the two sides do not cast into the same city.
  std::fprintf(stderr, "raycasts: %.1f %% of rays hit\n",
               100.0 * static_cast<double>(caster->hits) / static_cast<double>(caster->casts));
  return f;
}

Figures ourCharacters(const World& world) {
  OurWorld ours(world, false);
  Characters chars;
  addCharacters(world, chars);
  Figures f = timeFrames([&](int) { ours.frame(); });
  int grounded = 0;
  for (auto* m : chars.movers) grounded += m->isGrounded();
  std::fprintf(stderr, "characters: %d wall turns, %d of 200 grounded at the end\n", chars.turns, grounded);
  return f;
}

Figures ourVehicles(const World& world) {
  OurWorld ours(world, false);
  auto cars = addCars();
  Figures f = timeFrames([&](int) { ours.frame(); });
  std::fprintf(stderr, "vehicles: fastest car %.1f m/s at the end\n", fastest(cars));
  return f;
}

// Puts the parts of the other cases into one world. The mesh is baked first, since the path
// walkers query it from their first scheduled frame.
Figures ourFull(const World& world) {
  OurWorld ours(world, true);
  ours.surface->bake();
  auto bodies = addBodies();
  std::vector<std::vector<Ray>> sets;
  RayCaster* caster = addRays(sets);
  Characters chars;
  addCharacters(world, chars);
  auto cars = addCars();
  // A new generator, not chars.rng: that one has already been advanced by the character spawns,
  // and the agents' plans would differ from those in the navigation case.
  Lcg rng;
  auto plans = pathAgentPlans(world, rng);
  addPathWalkers(plans);
  addSpinners();
  Figures f = timeFrames([&](int k) {
    // Read by both the ray caster and the path walkers during the frame that follows.
    benchFrame = k;
    ours.frame();
  });
  float lowest = 1e9f;
  for (Rigidbody* b : bodies) lowest = std::min(lowest, b->position().y);
  int grounded = 0;
  for (auto* m : chars.movers) grounded += m->isGrounded();
  std::fprintf(stderr, "full: bodies lowest at y = %.2f; %.1f %% of rays hit; %d wall turns, %d of 200 grounded; fastest car %.1f m/s\n",
               lowest, 100.0 * static_cast<double>(caster->hits) / static_cast<double>(caster->casts), chars.turns, grounded,
               fastest(cars));
  return f;
}

}  // namespace peer
