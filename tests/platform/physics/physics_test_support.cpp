/*
 * Puts the physics system into the test engine and builds small scenes for it. SetUp resets the
 * shared settings, then adds the system and its restorer at their own orders. The builders return
 * objects with colliders already sized, and steps() runs 1/60 s frames until the world's step
 * counter has moved on by the number asked for.
 */
#include "tests/platform/physics/physics_test_support.h"

#include "platform/physics/module.h"
#include "platform/physics/physics_world.h"

using namespace platform;

namespace precinct_test {

void PhysicsTest::SetUp() {
  EngineTest::SetUp();
  physics::registerModule();
  Physics::resetSettings();
  // Static, so a test that switches it off would otherwise change the next one.
  PhysicsSystem::interpolate = true;
  engine->addSystem(&system, PhysicsSystem::kOrder);
  engine->addSystem(&system.restorer(), PhysicsSystem::kRestoreOrder);
}

void PhysicsTest::TearDown() {
  EngineTest::TearDown();
  PhysicsWorld::shutDown();
}

void PhysicsTest::steps(int n) {
  uint64_t target = PhysicsWorld::current().stepCount() + static_cast<uint64_t>(n);
  while (PhysicsWorld::current().stepCount() < target) engine->frame(1.0 / 60.0);
}

GameObject* PhysicsTest::box(const char* name, vec3 position, vec3 size, int layer) {
  GameObject* go = GameObject::create(name);
  go->setLayer(layer);
  go->transform().setPosition(position);
  go->addComponent<BoxCollider>()->size = size;
  return go;
}

// A slab 1 m thick centred at y = -0.5 has its top at y = 0.
GameObject* PhysicsTest::ground(float size) { return box("Ground", {0, -0.5f, 0}, {size, 1, size}); }

GameObject* PhysicsTest::ball(const char* name, vec3 position, float radius, float mass) {
  GameObject* go = GameObject::create(name);
  go->transform().setPosition(position);
  go->addComponent<SphereCollider>()->radius = radius;
  go->addComponent<Rigidbody>()->mass = mass;
  return go;
}

GameObject* PhysicsTest::trigger(const char* name, vec3 position, vec3 size) {
  GameObject* go = box(name, position, size);
  go->getComponent<BoxCollider>()->isTrigger = true;
  return go;
}

}  // namespace precinct_test
