// The shipped city as a physical world: casts hit the roads and buildings where they are drawn,
// a walker stays on its pavement, and the navmesh baked from the city's colliders joins distant
// pavements by paths that keep to the ground.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/app/app.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_system.h"
#include "platform/packages/roads/module.h"
#include "platform/packages/vehicle_look/module.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/module.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// Block (-1, 0) is brick flats on a pavement: the building stands 15 × 15 m round (-28, 0), its
// pavement reaches 2.5 m beyond it to the kerb, and the road along Z runs at x = −14.
constexpr float kFlatsEast = -20.5f;
constexpr float kSouthWalkZ = -8.6f;

class CityWorld : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    physics::registerModule();
    nav::registerModule();
    render::registerModule();
    vehicle_look::registerModule();
    roads::registerModule();  // the road pieces mark their lanes
    Physics::resetSettings();
    NavSystem::reset();
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&navSystem, NavSystem::kOrder);
    dataDir = std::filesystem::temp_directory_path() / ("city-world-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    App::setDataDir(dataDir.string());
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
    Physics::loadSettings(std::string(PRECINCT_CONTENT_DIR) + "/physics.yaml");
    SceneManager::setBuildList({{"city", std::string(PRECINCT_CONTENT_DIR) + "/scenes/city.yaml", {}}});
  }
  void TearDown() override {
    EngineTest::TearDown();
    NavSystem::reset();
    PhysicsWorld::shutDown();
    std::filesystem::remove_all(dataDir);
  }
  double loadCityMs() {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(SceneManager::loadSceneImmediately(0));
    frames(1);  // every start has run, so the navmesh is there
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  PhysicsSystem physicsSystem;
  NavSystem navSystem;
  std::filesystem::path dataDir;
};

// Walks its mover along +X each physics step, with gravity.
struct PavementWalker final : Behaviour {
  float fall = 0;
  int airborneSteps = 0;
  void fixedUpdate() override {
    auto* m = getComponent<CharacterMover>();
    float dt = Time::deltaTime();
    fall = m->isGrounded() ? -1 : fall - 9.81f * dt;
    m->move(vec3(1.5f * dt, fall * dt, 0));
    if (!m->isGrounded()) ++airborneSteps;
  }
};

TEST_F(CityWorld, CastsWalkersAndPathsMeetTheCityWhereItIsDrawn) {
  double bakeMs = loadCityMs();
  for (const std::string& line : logs.lines())
    EXPECT_TRUE(line.find("error") == std::string::npos && line.find("warning") == std::string::npos &&
                line.find("Collider") == std::string::npos)
        << line;

  // Straight down onto the road between the junctions: its top is at 0.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({-14, 50, 5}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0, 0.01f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_NE(hit.gameObject->path().find("Road"), std::string::npos) << hit.gameObject->path();
  // Across the road and the pavement at the flats' side, above the street lights.
  ASSERT_TRUE(Physics::raycast({-14, 9, 0}, {-1, 0, 0}, hit));
  EXPECT_NEAR(hit.point.x, kFlatsEast, 0.01f);
  EXPECT_NEAR(hit.normal.x, 1, 1e-4f);
  EXPECT_NE(hit.gameObject->path().find("BuildingFlats"), std::string::npos) << hit.gameObject->path();
  // The river is a trigger volume on the Water layer, under the surface that is drawn.
  ASSERT_TRUE(Physics::raycast({-42, 5, 88}, {0, -1, 0}, hit, 20, Physics::getMask({"Water"}),
                               QueryTriggerInteraction::Collide));
  EXPECT_TRUE(hit.collider->isTrigger);
  EXPECT_NEAR(hit.point.y, -1.6f, 0.01f);
  ASSERT_TRUE(Physics::raycast({-42, 5, 88}, {0, -1, 0}, hit, 20, Physics::getMask({"Default"})));
  EXPECT_NEAR(hit.point.y, -3.5f, 0.01f) << "the water holds nothing up; the bed under it does";

  // Every way out of the city ends at the wall round its edge: off the yard's north road, over
  // the grass south of the highway, off both ends of the highway, over the ground past the
  // river's west end, and down the river either way under the water (its west end is closed down
  // to the bed, and in the east the wall reaches the bed).
  struct WayOut {
    vec3 from, dir;
    float wall;  // the wall's face: x for a way out along X, z along Z
  };
  const int solidOnly = Physics::getMask({"Default"});
  for (const WayOut& w : {WayOut{{14, 0.8f, 128}, {0, 0, 1}, 159.75f}, WayOut{{0, 0.8f, -58}, {0, 0, -1}, -63.75f},
                          WayOut{{-120, 0.8f, -40}, {-1, 0, 0}, -155.75f}, WayOut{{120, 0.8f, -40}, {1, 0, 0}, 152.75f},
                          WayOut{{-148, 0.8f, 80}, {-1, 0, 0}, -155.75f}, WayOut{{-120, -2.5f, 88}, {-1, 0, 0}, -140.0f},
                          WayOut{{150, -2.5f, 88}, {1, 0, 0}, 152.75f}}) {
    ASSERT_TRUE(Physics::raycast(w.from, w.dir, hit, 400, solidOnly, QueryTriggerInteraction::Ignore))
        << "nothing stops the way out from " << w.from.x << ", " << w.from.z;
    EXPECT_NE(hit.gameObject->path().find("CityEdge"), std::string::npos) << hit.gameObject->path();
    EXPECT_NEAR(w.dir.x != 0 ? hit.point.x : hit.point.z, w.wall, 0.05f);
  }

  // A walker on the south pavement of the flats stays on it, grounded, for 14 m.
  GameObject* go = GameObject::create("Walker");
  go->setLayer(Physics::nameToLayer("Characters"));
  go->transform().setPosition({-35, 0.5f, kSouthWalkZ});
  auto* mover = go->addComponent<CharacterMover>();
  mover->center = {0, 0.9f, 0};
  mover->setHeight(1.8f);
  mover->setRadius(0.4f);
  auto* walker = go->addComponent<PavementWalker>();
  frames(60);  // lands
  ASSERT_TRUE(mover->isGrounded());
  walker->airborneSteps = 0;
  frames(9 * 60);
  vec3 feet = go->transform().position();
  EXPECT_GT(feet.x, -35 + 12.5f) << "walked along the pavement";
  EXPECT_NEAR(feet.y, 0.14f + mover->skinWidth, 0.02f) << "on the slabs";
  EXPECT_NEAR(feet.z, kSouthWalkZ, 0.05f) << "straight along it";
  EXPECT_TRUE(mover->isGrounded());
  EXPECT_EQ(walker->airborneSteps, 0);

  // From the flats' pavement to a pavement 90 m away across downtown: a complete path on the
  // ground (roads, pavements, crossings), never through or onto a building.
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::calculatePath({-34, 0.14f, kSouthWalkZ}, {60, 0.14f, 47.3f}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  EXPECT_NEAR(path.corners.back().x, 60, 0.5f);
  EXPECT_NEAR(path.corners.back().z, 47.3f, 0.5f);
  EXPECT_GT(path.length(), 120.0f) << "it goes round the blocks";
  const int solid = Physics::getMask({"Default"});
  for (size_t i = 1; i < path.corners.size(); ++i)
    for (float t = 0; t < 1; t += 0.05f) {
      vec3 p = path.corners[i - 1] + (path.corners[i] - path.corners[i - 1]) * t;
      ASSERT_LT(p.y, 0.5f) << "on the ground, not a roof, at " << p.x << ", " << p.z;
      auto inside = Physics::overlapSphere(p + vec3(0, 1, 0), 0.3f, solid, QueryTriggerInteraction::Ignore);
      ASSERT_TRUE(inside.empty()) << "the path at " << p.x << ", " << p.z << " runs through "
                                  << inside.front()->gameObject().path();
    }

  // The second load of the same city reads its navmesh from the cache.
  double cachedMs = loadCityMs();
  bool fromCache = false;
  for (const std::string& line : logs.lines()) fromCache |= line.find(".navmesh (") != std::string::npos;
  EXPECT_TRUE(fromCache);
  ASSERT_TRUE(NavMesh::calculatePath({-34, 0.14f, kSouthWalkZ}, {60, 0.14f, 47.3f}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  std::printf("city: first load with the bake %.0f ms, second load from the cache %.0f ms\n", bakeMs, cachedMs);
}

}  // namespace
