/*
 * Builds and clears the small world the character tests run in. SetUp() starts the engine,
 * registers the modules, installs the physics and navigation systems, then lays the ground and
 * creates the registry; the helpers add walls, a navmesh, a player and gunmen to it. makePlayer()
 * writes to the registry, so it depends on the one SetUp() made.
 */
#include "tests/platform/packages/npc/npc_fixture.h"

#include <unistd.h>

#include "platform/app/app.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/module.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "platform/packages/npc/module.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

using namespace platform;

namespace npc_test {

void AttackRecorder::Fire() { fired.push_back(Time::time()); }

void NPCTest::SetUp() {
  EngineTest::SetUp();
  physics::registerModule();
  nav::registerModule();
  npc::registerModule();
  Physics::resetSettings();
  // Navigation data is shared between tests, so it is cleared on both sides of each one.
  NavSystem::reset();
  engine->addSystem(&physics, PhysicsSystem::kOrder);
  engine->addSystem(&physics.restorer(), PhysicsSystem::kRestoreOrder);
  engine->addSystem(&nav, NavSystem::kOrder);
  // Process id and test name together keep test processes running side by side out of each other's
  // data.
  dir = std::filesystem::temp_directory_path() /
        ("npc-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  App::setDataDir(dir.string());
  // Centred at -0.5 and 1 m thick, so its top is at y = 0, where characters and walls stand.
  wall({0, -0.5f, 0}, {60, 1, 60});  // the ground
  registry = GameObject::create("Registry")->addComponent<NPCRegistry>();
}

void NPCTest::TearDown() {
  // The engine goes first, while the physics world its systems use still exists.
  EngineTest::TearDown();
  NavSystem::reset();
  PhysicsWorld::shutDown();
  std::filesystem::remove_all(dir);
}

GameObject* NPCTest::wall(vec3 centre, vec3 size) {
  GameObject* go = GameObject::create("Wall");
  go->transform().setPosition(centre);
  go->addComponent<BoxCollider>()->size = size;
  return go;
}

void NPCTest::bake() {
  auto* surface = GameObject::create("Navigation")->addComponent<NavMeshSurface>();
  // Keeps the player on layer 11 and the gunmen on 13 out of the mesh.
  surface->layers = {0};
  surface->useCache = false;
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_TRUE(surface->bake());
}

GameObject* NPCTest::makePlayer(vec3 at) {
  player = GameObject::create("Player");
  player->setTag("Player");
  player->setLayer(11);
  player->transform().setPosition(at);
  auto* capsule = player->addComponent<CapsuleCollider>();
  capsule->center = {0, 1, 0};
  // Kinematic, so gravity and collisions do not shift it from where a test puts it.
  player->addComponent<Rigidbody>()->setKinematic(true);
  registry->player = player;
  return player;
}

void NPCTest::movePlayer(vec3 at) { player->transform().setPosition(at); }

NPCBrain* NPCTest::gunman(const char* name, vec3 at, bool walker, int faction) {
  GameObject* go = GameObject::create(name);
  // Kept inactive until the fields are set, so that the components start with these values and not
  // their defaults.
  go->setActive(false);
  go->setLayer(13);
  go->transform().setPosition(at);
  if (walker) go->addComponent<NavMeshAgent>();
  go->addComponent<AttackRecorder>();
  auto* brain = go->addComponent<NPCBrain>();
  brain->faction = faction;
  brain->sightRange = 20;
  // On patrol it then stays at its post, which the positions in the tests rely on.
  brain->wanderRadius = 0;
  go->setActive(true);
  return brain;
}

}  // namespace npc_test
