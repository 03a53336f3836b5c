#pragma once
// A small gameplay scene for the vehicle and companion tests: a level controller over one level
// with its spawn point, the physics and animation systems, the shipped content's templates.
#include <string>

#include "game/mission/level_manager.h"
#include "game/mission/module.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "game/state/module.h"
#include "game/vehicles/module.h"
#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/module.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/physics/module.h"
#include "platform/physics/physics_world.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/module.h"
#include "tests/platform/physics/physics_test_support.h"

namespace precinct_test {

class VehiclesTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    platform::anim::registerModule();
    platform::physics::registerModule();
    platform::render::registerModule();
    platform::audio::registerModule();
    platform::ui::registerModule();
    platform::input::registerModule();
    game::state::registerModule();
    game::mission::registerModule();
    game::vehicles::registerModule();
    platform::Store::use(nullptr);
    platform::Input::reset();
    platform::AnimationSystem::reset();
    platform::Assets::clear();
    platform::Assets::load(PRECINCT_CONTENT_DIR);
    platform::anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
    engine->addSystem(&animSystem, platform::AnimationSystem::kOrder);
    engine->addSystem(&inputSystem, platform::InputSystem::kOrder);
    game::GameManager::currentChapter = 0;
    game::GameManager::Instance().CurrentLevel = 1;
    game::GameManager::Instance().CurrentBike = 1;
    game::GameManager::Instance().CurrentCar = 0;
  }
  void TearDown() override {
    platform::Input::reset();
    PhysicsTest::TearDown();
    platform::anim::AnimLibrary::clear();
    platform::Assets::clear();
  }

  // The level controller, its one chapter and level (spawn point at `spawn`, turned `yaw`
  // degrees), and `extra` objects (YAML list items, indented by two spaces) beside them.
  // `modes` is the level's mode list, `controllerFields` more LevelManager fields ("a: b, c: d").
  game::LevelManager* level(platform::vec3 spawn, float yaw, const std::string& controllerComponents,
                            const std::string& extra, const std::string& modes = "[]",
                            const std::string& controllerFields = "") {
    const std::string yaml = "objects:\n"
                             "  - name: Level1\n"
                             "    id: level1\n"
                             "    components: [{type: LevelData, SpawnPoint: '@spawn', playerType: " + modes + "}]\n"
                             "    children:\n"
                             "      - {name: Spawn, id: spawn, position: [" +
                             std::to_string(spawn.x) + ", " + std::to_string(spawn.y) + ", " + std::to_string(spawn.z) +
                             "], rotation: [0, " + std::to_string(yaw) +
                             ", 0]}\n"
                             "  - {name: Chapter, id: chapter, components: [{type: ChapterScript, levelArray: ['@level1']}]}\n"
                             "  - {name: CarSlot, id: carslot, active: false}\n" +
                             extra +
                             "  - name: LevelController\n"
                             "    components:\n"
                             "      - {type: LevelManager, chapters: ['@chapter'], cars: ['@carslot'], Bike: ['@bike']" +
                             (controllerFields.empty() ? "" : ", " + controllerFields) + "}\n" +
                             controllerComponents;
    platform::scene_file::buildFromString(yaml, "vehicles_test.yaml");
    // Set-up slows the world while the objective is read; these tests play as if it was confirmed.
    platform::Time::setTimeScale(1);
    return game::LevelManager::Instance();
  }

  platform::AnimationSystem animSystem;
  platform::InputSystem inputSystem;
};

}  // namespace precinct_test
