#pragma once
// A walled yard for the brain tests: a 60 × 60 m ground and walls as static box colliders,
// baked into the navmesh by the scene's surface, the physics and crowd systems installed, and
// a player on its own layer that the tests move by hand.
#include <filesystem>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/nav/nav_system.h"
#include "platform/packages/npc/attack_handler.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/physics/physics_system.h"
#include "tests/support/engine_test.h"

namespace npc_test {

using platform::vec3;

// The game's attack component, as far as the brain can tell: it notes when it was told to fire.
class AttackRecorder final : public platform::Behaviour, public platform::AttackHandler {
 public:
  std::vector<float> fired;
  void Fire() override;
};

class NPCTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  platform::GameObject* wall(vec3 centre, vec3 size);
  // Bakes the navmesh from the walls made so far (call once they are all there).
  void bake();
  platform::GameObject* makePlayer(vec3 at);
  void movePlayer(vec3 at);
  // An armed character facing +z at `at`; with `walker` it gets a NavMeshAgent.
  platform::NPCBrain* gunman(const char* name, vec3 at, bool walker = true, int faction = 2);
  void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }

  platform::PhysicsSystem physics;
  platform::NavSystem nav;
  platform::GameObject* player = nullptr;
  platform::NPCRegistry* registry = nullptr;
  std::filesystem::path dir;
};

}  // namespace npc_test
