#pragma once
// A fresh engine with the physics system installed, and builders for small scenes.
#include "platform/core/game_object.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/engine_test.h"

namespace precinct_test {

class PhysicsTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Frames until `n` more physics steps have run (50 Hz steps under 60 Hz frames).
  void steps(int n);
  platform::GameObject* box(const char* name, platform::vec3 position, platform::vec3 size, int layer = 0);
  platform::GameObject* ground(float size = 50);
  platform::GameObject* ball(const char* name, platform::vec3 position, float radius = 0.5f, float mass = 1);
  platform::GameObject* trigger(const char* name, platform::vec3 position, platform::vec3 size);
  platform::PhysicsSystem system;
};

}  // namespace precinct_test
