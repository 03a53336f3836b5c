/*
 * Builds a triangle soup of the yard and gives each navigation test an engine with a NavSystem, a
 * data directory of its own and that soup as the surface's geometry source. A test creates a
 * surface and agents through the helpers, then either bakes by hand or runs frames. The NavSystem
 * state, the data directory setting and the geometry source are global, so SetUp sets them afresh
 * before a test and TearDown resets the NavSystem and clears the source.
 */
#pragma once
// A walled yard for the navigation tests: a 40 × 40 m floor split by a wall along x = 0 with a
// 3 m door at z = 0, baked from triangles handed straight to the surface.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/nav/nav_system.h"
#include "tests/support/engine_test.h"

namespace nav_test {

using platform::vec3;

struct Soup {
  std::vector<vec3> vertices;
  std::vector<uint32_t> indices;
  // Bits 0, 1 and 2 of the corner number pick hi over lo on x, y and z, so corner 5 is (hi.x,
  // lo.y, hi.z). Adding base lets boxes share one buffer: the second box's indices start at 8.
  void box(vec3 lo, vec3 hi) {
    auto base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < 8; ++i) vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // Outward-facing, counter-clockwise seen from outside (Recast's walkable test wants +y up).
    const uint32_t f[36] = {0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2,
                            1, 3, 7, 1, 7, 5, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    for (uint32_t i : f) indices.push_back(base + i);
  }
};

inline Soup yard() {
  Soup s;
  s.box({-20, -1, -20}, {20, 0, 20});
  s.box({-0.5f, 0, -20}, {0.5f, 3, -1.5f});
  s.box({-0.5f, 0, 1.5f}, {0.5f, 3, 20});
  return s;
}

class NavTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform::nav::registerModule();
    platform::NavSystem::reset();
    engine->addSystem(&system, platform::NavSystem::kOrder);
    // The process id and the test name keep test processes running side by side out of each
    // other's navmesh cache.
    dir = std::filesystem::temp_directory_path() /
          ("nav-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    platform::App::setDataDir(dir.string());
    useGeometry(yard());
  }
  void TearDown() override {
    EngineTest::TearDown();
    platform::NavSystem::reset();
    platform::NavMeshSurface::setGeometrySource(nullptr);
    std::filesystem::remove_all(dir);
  }
  void useGeometry(Soup soup) {
    // The soup is captured by value, so the source stays valid after the caller's soup is gone.
    platform::NavMeshSurface::setGeometrySource(
        [soup](uint32_t, std::vector<vec3>& v, std::vector<uint32_t>& i) { v = soup.vertices, i = soup.indices; });
  }
  platform::NavMeshSurface* surface() {
    auto* go = platform::GameObject::create("Navigation");
    return go->addComponent<platform::NavMeshSurface>();
  }
  platform::NavMeshAgent* agent(const std::string& name, vec3 at) {
    auto* go = platform::GameObject::create(name);
    go->transform().setPosition(at);
    return go->addComponent<platform::NavMeshAgent>();
  }

  platform::NavSystem system;
  std::filesystem::path dir;
};

}  // namespace nav_test
