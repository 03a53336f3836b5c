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
#include "platform/physics/box_collider.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/sphere_collider.h"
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
  NavMeshSurface* surface = nullptr;

  OurWorld(const World& world, bool navigation) {
    log::setEcho(false);
    engine = std::make_unique<Engine>();
    physics::registerModule();
    nav::registerModule();
    Physics::resetSettings();
    Physics::setGravity({0, -9.8f, 0});
    PhysicsSystem::interpolate = false;
    NavSystem::reset();
    engine->addSystem(&physics, PhysicsSystem::kOrder);
    engine->addSystem(&crowd, NavSystem::kOrder);
    engine->beginBatch();
    addBox("Ground", world.ground);
    int n = 0;
    for (const Box& b : world.buildings) addBox("Building " + std::to_string(n++), b);
    if (navigation) {
      surface = GameObject::create("Navigation")->addComponent<NavMeshSurface>();
      surface->settings = ourBakeSettings();
      surface->useCache = false;
    }
    engine->endBatch();
  }
  ~OurWorld() {
    engine.reset();
    NavSystem::reset();
    PhysicsWorld::shutDown();
  }
  static void addBox(const std::string& name, const Box& b) {
    GameObject* go = GameObject::create(name);
    go->transform().setPosition(b.centre);
    auto* c = go->addComponent<BoxCollider>();
    c->size = b.halfExtents * 2.0f;
    c->material.friction = 1;
    c->material.bounciness = 0;
  }
  void frame() { engine->frame(Timing::kFrame); }
};

int benchFrame = 0;

// The navigation case's script node: asks for a path on its frames and walks it every frame.
class PathWalker final : public Behaviour {
 public:
  const PathAgentPlan* plan = nullptr;
  std::size_t asked = 0;
  PathFollower follower;
  NavMeshPath path;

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

// The bodies case's bodies never sleep (the peer's can_sleep = false): woken every step.
class KeepAwake final : public Behaviour {
 public:
  std::vector<Rigidbody*> bodies;
  void fixedUpdate() override {
    for (Rigidbody* b : bodies) b->wakeUp();
  }
};

class RayCaster final : public Behaviour {
 public:
  const std::vector<std::vector<Ray>>* sets = nullptr;
  long hits = 0, casts = 0;
  void update() override {
    RaycastHit hit;
    for (const Ray& r : (*sets)[static_cast<std::size_t>(benchFrame % 60)]) {
      vec3 d = r.to - r.from;
      hits += Physics::raycast(r.from, d / 100.0f, hit, 100.0f);
      ++casts;
    }
  }
};

class Walker final : public Behaviour {
 public:
  CharacterMover* mover = nullptr;
  Lcg* rng = nullptr;
  float heading = 0;
  vec3 velocity{0};
  int* turns = nullptr;
  void fixedUpdate() override {
    float dt = Time::fixedDeltaTime();
    velocity = {std::cos(heading) * 1.5f, velocity.y - 9.8f * dt, std::sin(heading) * 1.5f};
    int flags = mover->move(velocity * dt);
    velocity = mover->velocity();
    if (flags & CollidedSides) {
      heading += 3.14159265f * (0.5f + static_cast<float>(rng->u()));
      ++*turns;
    }
  }
};

}  // namespace

double ourNavBake(const World& world) {
  OurWorld ours(world, true);
  // The whole bake() as the peer times its bake call: the colliders into triangles, then Recast.
  auto baking = std::chrono::steady_clock::now();
  ours.surface->bake();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - baking).count();
  const NavMeshLoad& load = ours.surface->lastLoad();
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
  std::filesystem::remove_all(dir, ec);
  return ms;
}

Figures ourNavigation(const World& world) {
  OurWorld ours(world, true);
  ours.surface->bake();
  Lcg rng;
  auto plans = pathAgentPlans(world, rng);
  for (std::size_t i = 0; i < plans.size(); ++i) {
    GameObject* go = GameObject::create("Agent " + std::to_string(i));
    go->transform().setPosition(plans[i].start);
    go->addComponent<PathWalker>()->plan = &plans[i];
  }
  return timeFrames([&](int k) {
    benchFrame = k;
    ours.frame();
  });
}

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

Figures ourCity(const World& world) {
  OurWorld ours(world, false);
  return timeFrames([&](int) { ours.frame(); });
}

Figures ourBodies(const World& world) {
  OurWorld ours(world, false);
  Lcg rng;
  auto spawns = bodySpawns(rng);
  auto* keeper = GameObject::create("Keep Awake")->addComponent<KeepAwake>();
  int n = 0;
  for (const BodySpawn& s : spawns) {
    GameObject* go = GameObject::create("Body " + std::to_string(n++));
    go->transform().setPosition(s.position);
    go->transform().setRotation(s.rotation());
    Collider* c = nullptr;
    if (s.cube) c = go->addComponent<BoxCollider>();  // 1 m: the default size
    else c = go->addComponent<SphereCollider>();     // radius 0.5: the default
    c->material.friction = 1;
    c->material.bounciness = 0;
    auto* rb = go->addComponent<Rigidbody>();
    rb->mass = 1;
    rb->drag = rb->angularDrag = kPeerDrag;
    keeper->bodies.push_back(rb);
  }
  Figures f = timeFrames([&](int) { ours.frame(); });
  int sleeping = 0;
  float lowest = 1e9f;
  for (Rigidbody* b : keeper->bodies) sleeping += b->isSleeping(), lowest = std::min(lowest, b->position().y);
  std::fprintf(stderr, "bodies: %d of 500 asleep at the end, lowest at y = %.2f\n", sleeping, lowest);
  return f;
}

Figures ourRaycasts(const World& world) {
  OurWorld ours(world, false);
  Lcg rng;
  auto sets = raySets(rng);
  auto* caster = GameObject::create("Rays")->addComponent<RayCaster>();
  caster->sets = &sets;
  Figures f = timeFrames([&](int k) {
    benchFrame = k;
    ours.frame();
  });
  std::fprintf(stderr, "raycasts: %.1f %% of rays hit\n",
               100.0 * static_cast<double>(caster->hits) / static_cast<double>(caster->casts));
  return f;
}

Figures ourCharacters(const World& world) {
  OurWorld ours(world, false);
  Lcg rng;
  auto spawns = characterSpawns(world, rng);
  int turns = 0;
  std::vector<CharacterMover*> movers;
  int n = 0;
  for (const CharacterSpawn& s : spawns) {
    GameObject* go = GameObject::create("Character " + std::to_string(n++));
    go->transform().setPosition(s.position);
    auto* m = go->addComponent<CharacterMover>();
    m->setRadius(0.4f);
    m->setHeight(1.8f);
    m->stepOffset = 0;  // the peer's move_and_slide climbs no steps
    auto* w = go->addComponent<Walker>();
    w->mover = m;
    w->rng = &rng;
    w->heading = s.heading;
    w->turns = &turns;
    movers.push_back(m);
  }
  Figures f = timeFrames([&](int) { ours.frame(); });
  int grounded = 0;
  for (auto* m : movers) grounded += m->isGrounded();
  std::fprintf(stderr, "characters: %d wall turns, %d of 200 grounded at the end\n", turns, grounded);
  return f;
}

}  // namespace peer
