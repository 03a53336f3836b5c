#include "bench/peer_world/ours.h"

#include <cstdio>
#include <memory>

#include "bench/peer_world/bare_detour.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"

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

// A headless engine with the navigation module and the city as the surface's static geometry.
struct OurWorld {
  std::unique_ptr<Engine> engine;
  NavSystem crowd;
  NavMeshSurface* surface = nullptr;

  explicit OurWorld(const World& world) {
    log::setEcho(false);
    engine = std::make_unique<Engine>();
    nav::registerModule();
    NavSystem::reset();
    engine->addSystem(&crowd, NavSystem::kOrder);
    NavMeshSurface::setGeometrySource([&world](uint32_t, std::vector<vec3>& v, std::vector<uint32_t>& i) {
      world.triangles(v, i);
    });
    GameObject* nav = GameObject::create("Navigation");
    surface = nav->addComponent<NavMeshSurface>();
    surface->settings = ourBakeSettings();
    surface->useCache = false;
  }
  ~OurWorld() {
    engine.reset();
    NavSystem::reset();
    NavMeshSurface::setGeometrySource(nullptr);
  }
  void frame() { engine->frame(Timing::kFrame); }
};

int benchFrame = 0;

// The case's script node: asks for a path on its frames and walks it every frame.
class PathWalker final : public Behaviour {
 public:
  const PathAgentPlan* plan = nullptr;
  std::size_t asked = 0;
  PathFollower follower;
  NavMeshPath path;

  void update() override {
    if (benchFrame % 120 == plan->phase) {
      follower.corners.clear();
      follower.next = 0;
      follower.position = transform().position();
      if (NavMesh::calculatePath(follower.position, plan->targets[asked], path)) follower.corners = path.corners;
      ++asked;
    }
    follower.position = transform().position();
    follower.advance(1.5f * Time::deltaTime());
    transform().setPosition(follower.position);
  }
};

}  // namespace

double ourNavBake(const World& world) {
  OurWorld ours(world);
  ours.surface->bake();
  const NavMeshLoad& load = ours.surface->lastLoad();
  std::fprintf(stderr, "navbake: %d tiles, %d polygons%s%s\n", load.mesh ? load.mesh->tileCount() : 0,
               load.mesh ? load.mesh->polyCount() : 0, load.error.empty() ? "" : ", ", load.error.c_str());
  return load.bakeMilliseconds;
}

Figures ourNavigation(const World& world) {
  OurWorld ours(world);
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
  OurWorld ours(world);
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

}  // namespace peer
