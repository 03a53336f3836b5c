// The shipped gameplay scene through every module the game runs: each route of the level screen
// ends in a level of the scene that can be played — a LevelData with its modes, a spawn point on
// the walkable ground and enemies standing on the navmesh — and the interface the level controller
// drives is there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/precinct/modules.h"
#include "game/campaign/difficulty_table.h"
#include "game/frontend/level_select/levels_handler.h"
#include "game/npc/character_anim_script.h"
#include "game/npc/character_damage.h"
#include "game/npc/npc_attack.h"
#include "game/mission/level_manager.h"
#include "game/objectives/coin_picker.h"
#include "game/state/chapter_script.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/app/game_process.h"
#include "platform/app/scenario_runner.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/nav/nav_mesh.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_spawner.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/physics.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using platform::GameObject;
using platform::Transform;
using platform::vec3;
namespace fs = std::filesystem;

constexpr int kGameplayScene = 6;

class GameplayScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform::log::setEcho(false);
    precinct::registerModules();
    platform::scenario::registerCoreCommands();
    dir = fs::temp_directory_path() / ("precinct-gameplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    platform::ProcessOptions o;
    o.contentDir = PRECINCT_CONTENT_DIR;
    o.dataDir = (dir / "data").string();
    o.settingsFile = (dir / "settings.yaml").string();
    process = new platform::GameProcess(o);
    process->start();
    runner = new platform::scenario::Runner(*process);
    // As the routes leave it: chapter 0, level 1, with the fifth bike and car chosen.
    GameManager::currentChapter = 0;
    GameManager::Instance().CurrentLevel = 1;
    GameManager::Instance().CurrentBike = 5;
    GameManager::Instance().CurrentCar = 5;
    // Straight into the scene, as the routes do, and a frame for the navmesh and the starts:
    // once baking the navmesh, once more from its cache (the figures are printed, not tested).
    std::string load = "boot " + std::to_string(kGameplayScene) + "\nrun 1 frames\nexpect scene.index == " +
                       std::to_string(kGameplayScene) + "\n";
    double firstMs = timed([&] { ASSERT_EQ(runner->runText(load, "gameplay.scenario"), 0); });
    double cachedMs = timed([&] { ASSERT_EQ(runner->runText(load, "gameplay.scenario"), 0); });
    std::printf("gameplay scene: first load with the navmesh bake %.0f ms, from the cache %.0f ms\n", firstMs, cachedMs);
  }
  template <class F>
  static double timed(F f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  static void TearDownTestSuite() {
    delete runner;
    if (process) process->stop();
    delete process;
    fs::remove_all(dir);
  }

  // Hidden objects too: the panels and rigs wait hidden until the level controller shows them.
  static GameObject* find(const std::string& path) {
    GameObject* found = nullptr;
    platform::detail::forEachObject(true, [&](GameObject& o) {
      if (o.path() == path) found = &o;
      return found == nullptr;
    });
    return found;
  }

  static fs::path dir;
  static platform::GameProcess* process;
  static platform::scenario::Runner* runner;
};
fs::path GameplayScene::dir;
platform::GameProcess* GameplayScene::process = nullptr;
platform::scenario::Runner* GameplayScene::runner = nullptr;

// Ground under a node: the first solid face a ray straight down meets, and the navmesh there.
struct Ground {
  bool solid = false, walkable = false;
  float drop = 0;      // from the node down to the face
  float offMesh = 0;   // from the node's foot point to the nearest navmesh point
};
Ground groundUnder(const Transform& node) {
  Ground g;
  vec3 p = node.position();
  platform::RaycastHit hit;
  int solid = platform::Physics::getMask({"Default"});
  if (platform::Physics::raycast(p + vec3(0, 1.0f, 0), {0, -1, 0}, hit, 6, solid, platform::QueryTriggerInteraction::Ignore)) {
    g.solid = true;
    g.drop = p.y - hit.point.y;
  }
  platform::NavMeshHit nav;
  if (platform::NavMesh::samplePosition(p, nav, 2)) {
    g.walkable = true;
    g.offMesh = nav.distance;
  }
  return g;
}

TEST_F(GameplayScene, LoadsAsBuildIndexSixWithoutAProblem) {
  EXPECT_EQ(platform::SceneManager::activeSceneIndex(), kGameplayScene);
  EXPECT_NE(find("/Chapters"), nullptr);
}

// Every chapter the level screen offers, and each level it routes into the scene so far.
TEST_F(GameplayScene, EveryRoutedLevelIsALevelThatCanBePlayed) {
  struct Route {
    int chapter, level;
    bool sniper, openEnded;
    // Objectives beyond the kills: a bay to park in, a bomb to reach.
    int beyondKills = 0;
    // The enemies come by car and get out when it pulls up, not from AIEnemies (a level 5's
    // AIEnemies wait hidden for its objective).
    bool byCar = false;
  };
  const Route routes[] = {{0, 1, false, false}, {1, 1, false, false}, {2, 1, true, false}, {3, 1, false, true},
                          {3, 2, false, true},  {4, 1, false, false}, {5, 1, false, false}, {6, 1, false, false},
                          {2, 2, true, false},  {5, 2, false, false}, {6, 2, false, false},
                          {2, 3, true, false},  {5, 3, false, false}, {6, 3, false, false},
                          {2, 4, true, false},  {2, 5, true, false},  {2, 6, true, false},  {2, 7, true, false},
                          {2, 8, true, false},  {2, 9, true, false},  {2, 10, true, false},
                          {6, 4, false, false}, {6, 5, false, false, 1, true}, {6, 6, false, false},
                          {6, 7, false, false, 1}, {6, 8, false, false}, {6, 10, false, false}};
  for (const Route& r : routes) {
    SCOPED_TRACE("chapter " + std::to_string(r.chapter) + ", level " + std::to_string(r.level));
    EXPECT_NE(LevelsHandler::RouteFor(r.chapter, r.level), -1) << "the level screen leads here";
    GameObject* chapterObject = find("/Chapters/Chapter" + std::to_string(r.chapter));
    ASSERT_NE(chapterObject, nullptr);
    auto* chapter = chapterObject->getComponent<ChapterScript>();
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->isFreeMode, r.chapter == 3);
    ASSERT_GE(chapter->levelArray.size(), static_cast<std::size_t>(r.level));
    GameObject* levelObject = chapter->levelArray[r.level - 1].get();
    ASSERT_NE(levelObject, nullptr);
    auto* level = levelObject->getComponent<LevelData>();
    ASSERT_NE(level, nullptr) << levelObject->path();

    EXPECT_FALSE(level->playerType.empty());
    EXPECT_FALSE(level->ObjectiveString.empty());
    EXPECT_GE(level->Objective, 1);
    EXPECT_EQ(level->isSniper, r.sniper);
    EXPECT_EQ(level->isUnlimitedKills, r.openEnded);
    ASSERT_TRUE(level->SpawnPoint);
    Ground spawn = groundUnder(*level->SpawnPoint);
    EXPECT_TRUE(spawn.solid) << "spawn point over nothing";
    EXPECT_NEAR(spawn.drop, 0, 0.05f) << "the spawn point stands on the ground";
    EXPECT_TRUE(spawn.walkable && spawn.offMesh < 0.5f) << "the spawn point is on the walkers' navmesh";
    if (r.sniper) {
      ASSERT_TRUE(level->sniperTransform);
      Ground roof = groundUnder(*level->sniperTransform);
      EXPECT_TRUE(roof.solid);
      EXPECT_LT(roof.drop, 1.0f) << "the sniper stands on a roof";
      EXPECT_GT(level->sniperTransform->position().y, 5.0f);
    }

    // The enemies wait hidden until the player is placed in their level (here chapter 0's
    // first); each stands on the navmesh. A kill-count level needs exactly as many as it counts.
    // A fifth level's group stays hidden until an objective releases it: one without such an
    // objective has no group, and its enemies stand in the level itself. Those seated in a car
    // count too: they get out where it pulls up.
    const bool standInLevel = r.level == 5 && !level->AIEnemies;
    if (!r.byCar && !standInLevel) {
      ASSERT_TRUE(level->AIEnemies);
      EXPECT_EQ(level->AIEnemies->activeSelf(), r.chapter == 0 && r.level == 1);
    }
    int gunmen = 0;
    for (platform::NPCBrain* brain : levelObject->getComponentsInChildren<platform::NPCBrain>(true)) {
      if (brain->isCivilian()) continue;
      ++gunmen;
      if (brain->transform().parent() && brain->transform().parent()->name() == "Gangsters") continue;
      SCOPED_TRACE(brain->gameObject().path());
      platform::NavMeshHit nav;
      ASSERT_TRUE(platform::NavMesh::samplePosition(brain->transform().position(), nav, 2));
      EXPECT_LT(nav.distance, 0.5f);
    }
    if (!r.openEnded) {
      EXPECT_EQ(gunmen, level->kills);
      EXPECT_EQ(level->Objective, level->kills + r.beyondKills);
    }
  }
}

TEST_F(GameplayScene, TheInterfaceTheLevelControllerDrivesIsThere) {
  for (const char* path : {"/Canvas/ObjectiveDialog", "/Canvas/ObjectiveDialog/Panel/Text", "/Canvas/ObjectiveDialog/Panel/OK",
                           "/Canvas/LevelComplete", "/Canvas/LevelFailed", "/Canvas/PausePanel/Panel/GiveUp",
                           "/Canvas/LoadingScreen/Bar", "/Canvas/AdCountdown", "/Canvas/HUD/Counter/Count",
                           "/Canvas/HUD/MapFrame/Map", "/Canvas/FpsControls/Joystick", "/Canvas/FpsControls/Fire",
                           "/Cars/CarSlot", "/Companion/BigCat", "/RFPS/Player"}) {
    EXPECT_NE(find(path), nullptr) << path;
  }
  // The level controller kept the chosen bike and put the chosen car in the slot in use.
  EXPECT_NE(find("/Bikes/Bike5"), nullptr);
  EXPECT_EQ(find("/Bikes/Bike1"), nullptr);
  auto* manager = find("/LevelManager")->getComponent<LevelManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->cars.size(), 6u);
  EXPECT_EQ(manager->cars[0].get(), find("/Cars/Car5"));
  EXPECT_EQ(manager->chapters.size(), 7u);
  GameObject* player = find("/RFPS/Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_NE(player->getComponent<platform::ShooterPlayer>(), nullptr);
}

// A level as a player meets it, through the scene's own controls: the objective types out and
// OK comes up, OK starts play, and the pause panel's Give up loses the level to the failed panel.
// The zombie mode, open-ended (only a death or Give up ends it); the other levels differ only in
// the data the test above checks.
TEST_F(GameplayScene, ALevelOpensOnItsObjectiveAndCanBeGivenUp) {
  const std::pair<int, int> routes[] = {{3, 2}};
  for (auto [chapter, level] : routes) {
    SCOPED_TRACE("chapter " + std::to_string(chapter) + ", level " + std::to_string(level));
    GameManager::currentChapter = chapter;
    GameManager::Instance().CurrentLevel = level;
    EXPECT_EQ(runner->runText(R"(boot 6
run 1 frames
expect "@objective_dialog.active" == true
expect "@objective_ok.active" == false
until "@objective_ok.active" == true within 12s
click /Canvas/ObjectiveDialog/Panel/OK
expect time.scale == 1
expect "@objective_dialog.active" == false
run 1s
click /Canvas/HUD/Pause
expect "@pause_panel.active" == true
expect time.scale == 0
click /Canvas/PausePanel/Panel/GiveUp
expect "@pause_panel.active" == false
until "@level_failed.active" == true within 5s
)", "give_up.scenario"), 0);
    auto* manager = find("/LevelManager")->getComponent<LevelManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->level(), nullptr);
    EXPECT_EQ(&manager->level()->gameObject(), find("/Chapters/Chapter" + std::to_string(chapter) + "/Level" + std::to_string(level)));
  }
}

// A later level of a chapter is set up with its row of the chapter's difficulty table: its
// gunmen are tougher and better shots than the template makes them, and a time limit puts the
// level on the timer, shown from the start. The row reaches every gunman of the level: those of
// its AIEnemies and those seated in a car that lets them out where it pulls up (chapter 6,
// level 5 has only those).
TEST_F(GameplayScene, ALaterLevelsEnemiesAndTimerComeFromTheChaptersDifficultyTable) {
  constexpr int kChapter = 6;
  for (const int kLevel : {2, 5}) {
    SCOPED_TRACE("chapter 6, level " + std::to_string(kLevel));
    const campaign::DifficultyTable* table = campaign::DifficultyTable::shipped(kChapter);
    ASSERT_NE(table, nullptr);
    const campaign::LevelDifficulty* row = table->row(kLevel);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->enemyHealth && row->enemyDamage && row->enemyInaccuracy && row->enemySight && row->timeLimit);
    GameManager::currentChapter = kChapter;
    GameManager::Instance().CurrentLevel = kLevel;
    ASSERT_EQ(runner->runText("boot 6\nrun 1 frames\nexpect scene.index == 6\n", "difficulty.scenario"), 0);
    auto* manager = find("/LevelManager")->getComponent<LevelManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->level(), nullptr);
    int gunmen = 0;
    for (platform::NPCBrain* brain : manager->level()->gameObject().getComponentsInChildren<platform::NPCBrain>(true)) {
      if (brain->isCivilian()) continue;
      GameObject& enemy = brain->gameObject();
      ++gunmen;
      SCOPED_TRACE(enemy.path());
      auto* attack = enemy.getComponent<NPCAttack>();
      auto* health = enemy.getComponent<CharacterDamage>();
      ASSERT_TRUE(attack && health);
      EXPECT_FLOAT_EQ(health->hitPoints, *row->enemyHealth);
      EXPECT_FLOAT_EQ(attack->damage, *row->enemyDamage);
      EXPECT_FLOAT_EQ(attack->inaccuracy, *row->enemyInaccuracy);
      EXPECT_FLOAT_EQ(brain->sightRange, *row->enemySight);
    }
    EXPECT_EQ(gunmen, manager->level()->kills);
    // Tougher than the template's gunman (100 hit points, 1 m of aim error).
    EXPECT_GT(*row->enemyHealth, 100);
    EXPECT_LT(*row->enemyInaccuracy, 1.0f);
    EXPECT_TRUE(manager->isTimerEnabled);
    // The timer's first tick comes as play starts; the objective is read on a crawling clock.
    const int left = *row->timeLimit - 1;
    EXPECT_FLOAT_EQ(manager->LevelTime, static_cast<float>(left));
    ASSERT_TRUE(manager->CountDownText);
    EXPECT_TRUE(manager->CountDownText->activeSelf()) << "shown (its canvas waits out the intro tour)";
    const int minutes = left / 60, seconds = left % 60;
    EXPECT_EQ(manager->timerText->text(), std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds));
  }
}

// The open modes pay and count as they should: a bystander killed in the free mode drops a coin
// the player can pick up, and a zombie put down in the zombie mode is a kill on the counter
// (the milestones on leaving and the advert every 15th kill go by that count).
TEST_F(GameplayScene, TheOpenModesDropCoinsAndCountTheirZombies) {
  GameManager::currentChapter = 3;
  struct Mode {
    int level;
    const char* spawner;
  };
  for (const Mode mode : {Mode{1, "/Chapters/Chapter3/Level1/Enemies/Civilians"}, Mode{2, "/Chapters/Chapter3/Level2/Enemies/Zombies"}}) {
    SCOPED_TRACE("chapter 3, level " + std::to_string(mode.level));
    GameManager::Instance().CurrentLevel = mode.level;
    ASSERT_EQ(runner->runText("boot 6\nrun 1 frames\nexpect scene.index == 6\n", "open_modes.scenario"), 0);
    auto* manager = find("/LevelManager")->getComponent<LevelManager>();
    ASSERT_NE(manager, nullptr);
    GameObject* spawnerObject = find(mode.spawner);
    ASSERT_NE(spawnerObject, nullptr);
    auto* spawner = spawnerObject->getComponent<platform::NPCSpawner>();
    ASSERT_TRUE(spawner && spawner->characterTemplate);
    GameObject* character = platform::instantiate(*spawner->characterTemplate, platform::vec3(14, 0, 10), platform::quat{1, 0, 0, 0});
    ASSERT_NE(character, nullptr);
    if (mode.level == 1) {
      auto* civilian = character->getComponent<CharacterAnimScript>();
      ASSERT_NE(civilian, nullptr);
      civilian->Damage(100);
      platform::Engine::current().runFrames(2);
      // Where it fell (the mode's own bystanders walk the streets meanwhile).
      int coins = 0;
      for (CoinPicker* coin : platform::findObjectsOfType<CoinPicker>(false))
        if (glm::distance(coin->transform().position(), platform::vec3(14, 0, 10)) < 1.0f) ++coins;
      EXPECT_EQ(coins, 1) << "the bystander drops a coin";
      EXPECT_GE(manager->civilainCasualityCount, 1);
    } else {
      auto* zombie = character->getComponent<CharacterDamage>();
      ASSERT_NE(zombie, nullptr) << "a zombie takes the player's shots as every enemy does";
      EXPECT_NE(character->getComponent<NPCAttack>(), nullptr) << "and claws at the player";
      zombie->ApplyDamage(1000, platform::vec3(0, 0, 1), platform::vec3(14, 0, 0), nullptr, true, false, nullptr, 0);
      platform::Engine::current().runFrames(2);
      EXPECT_EQ(manager->killed, 1);
      ASSERT_TRUE(manager->enemyCount);
      EXPECT_EQ(manager->enemyCount->text(), "1");
    }
  }
}

// Chapter 2's hostage level is a fifth level without a released group: its gunmen stand in the
// level, are out once the player is placed (the held-back group would have hidden them), and
// still carry the table's row. The hostages among them keep their own make-up.
TEST_F(GameplayScene, AFifthLevelsGunmenStandInTheLevelAndTakeTheTable) {
  constexpr int kChapter = 2, kLevel = 5;
  const campaign::LevelDifficulty* row = campaign::DifficultyTable::shipped(kChapter)->row(kLevel);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->enemyHealth && row->enemySight && row->enemyDamage);
  GameManager::currentChapter = kChapter;
  GameManager::Instance().CurrentLevel = kLevel;
  ASSERT_EQ(runner->runText("boot 6\nrun 10 frames\nexpect scene.index == 6\n", "fifth.scenario"), 0);
  auto* manager = find("/LevelManager")->getComponent<LevelManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->level(), nullptr);
  EXPECT_FALSE(manager->level()->AIEnemies);
  int out = 0;
  for (platform::NPCBrain* brain : manager->level()->gameObject().getComponentsInChildren<platform::NPCBrain>(true)) {
    SCOPED_TRACE(brain->gameObject().path());
    EXPECT_TRUE(brain->gameObject().activeInHierarchy());
    out += brain->gameObject().activeInHierarchy() ? 1 : 0;
    EXPECT_FLOAT_EQ(brain->sightRange, *row->enemySight);
    auto* health = brain->gameObject().getComponent<CharacterDamage>();
    auto* attack = brain->gameObject().getComponent<NPCAttack>();
    ASSERT_TRUE(health && attack);
    EXPECT_FLOAT_EQ(health->hitPoints, *row->enemyHealth);
    EXPECT_FLOAT_EQ(attack->damage, *row->enemyDamage);
  }
  EXPECT_EQ(out, manager->level()->kills);
}

// As the big cat the player has no gun: the officer's rig stays off, so neither the fire button
// (a mouse click or a tap on the objective's OK presses it too) nor a held trigger fires his
// weapon, and his crosshair and ammunition count are not on the cat's screen.
TEST_F(GameplayScene, TheBigCatHasNoGunCrosshairOrAmmunitionCount) {
  GameManager::currentChapter = 4;
  GameManager::Instance().CurrentLevel = 2;
  ASSERT_EQ(runner->runText(R"(boot 6
run 1 frames
until "@objective_ok.active" == true within 12s
click /Canvas/ObjectiveDialog/Panel/OK
run 2s
expect "@big_cat.activeInHierarchy" == true
expect "@dog_camera.activeInHierarchy" == true
expect "@rfps_root.activeInHierarchy" == false
expect "@crosshair.activeInHierarchy" == false
expect "@ammo_count.activeInHierarchy" == false
)", "companion_hud.scenario"), 0);
  GameObject* officer = find("/RFPS/Player");
  ASSERT_NE(officer, nullptr);
  auto* weapons = officer->getComponent<platform::WeaponSet>();
  ASSERT_NE(weapons, nullptr);
  const int shots = weapons->shotsFired(), dry = weapons->dryFires();
  ASSERT_EQ(runner->runText("hold Fire 1s\nrun 0.5s\nexpect \"@rfps_root.activeInHierarchy\" == false\n", "companion_fire.scenario"), 0);
  EXPECT_EQ(weapons->shotsFired(), shots);
  EXPECT_EQ(weapons->dryFires(), dry);
}

}  // namespace
}  // namespace game::testing
