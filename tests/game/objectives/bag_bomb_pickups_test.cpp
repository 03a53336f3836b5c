// The item bag (ItemPicked), the bomb site (BombDiffuse), coins, drops, spawners and the
// small triggers.
#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/coin_picker.h"
#include "game/objectives/destroy_me.h"
#include "game/objectives/edge_climb_trigger_activate.h"
#include "game/objectives/item_picked.h"
#include "game/objectives/pickup_spawner.h"
#include "game/objectives/player_trigger.h"
#include "game/objectives/spawner.h"
#include <yaml-cpp/yaml.h>

#include "objectives_fixture.h"
#include "platform/core/assets.h"
#include "platform/anim/animator.h"
#include "platform/core/random.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"

namespace game::testing {
namespace {

using E = ObjectiveLink::Element;
using platform::vec3;

// Objects such as dialogue, EndPosition and Enemies start inactive so that their appearing can be
// tested. The cat waits at z = -40, the bag lies at z = 40 and the bomb at z = 80; with triggers 3
// m across, a test decides which one is touched by moving the cat.
const char* kBagScene = R"(
objects:
  - {name: dialogue, active: false}
  - {name: dogControls}
  - {name: joystick}
  - {name: barkbtn}
  - {name: attackbtn}
  - {name: ArrowPointer}
  - {name: BombDiffuseText}
  - {name: BombDiffuseButton}
  - {name: CountDownText}
  - {name: LevelComplete, active: false}
  - {name: Enemies, id: enemies, active: false}
  - {name: JawBag, active: false}
  - {name: EndPosition, id: end, active: false}
  - {name: PoliceMan, id: police, position: [0, 0, 80], components: [{type: MiniMapMarker, enabled: false}]}
  - name: Cat
    tag: Player
    position: [0, 0, -40]
    components:
      - {type: BoxCollider}
      - {type: Rigidbody, isKinematic: true}
      - type: Animation
        clips: [{name: Idle01, length: 2, wrapMode: Loop}, {name: bark, length: 1, wrapMode: Loop}, {name: Walk, length: 1, wrapMode: Loop}]
  - name: BagFloor
    id: bagfloor
    position: [0, 0, 40]
    components: [{type: MeshRenderer}, {type: BoxCollider}, {type: MiniMapMarker}]
    children: [{name: BagGlow, components: [{type: MeshRenderer}]}]
  - name: Bag
    id: bag
    position: [0, 0, 40]
    components:
      - {type: BoxCollider, isTrigger: true, size: [3, 2, 3]}
      - {type: ItemPicked, bagIndex: 0, BagFloor: "@bagfloor", EndPosition: "@end", policeMan: "@police"}
  - {name: BombPolice, id: bombpolice, active: false}
  - {name: Defuser, id: defuser, components: [{type: Animator, parameters: [{name: diffuse, kind: Bool}]}]}
  - name: Bomb
    position: [0, 0, 80]
    components:
      - {type: BoxCollider, isTrigger: true, size: [3, 2, 3]}
      - {type: BombDiffuse, item: "@bag:ItemPicked", bombPolice: "@bombpolice", policediffuser: "@defuser"}
)";

// Builds the bag and bomb scene and hands the level its parts. A test calls load first, moves the
// cat with catTo, then runs a physics step so that the trigger is noticed.
class BagTest : public ObjectivesTest {
 protected:
  void load(bool dogLevel = true) {
    build(kBagScene);
    for (auto [e, name] : std::initializer_list<std::pair<E, const char*>>{
             {E::returnobjectivedialogue, "dialogue"}, {E::dogControls, "dogControls"}, {E::joystick, "joystick"},
             {E::barkbtn, "barkbtn"}, {E::attackbtn, "attackbtn"}, {E::ArrowPointer, "ArrowPointer"},
             {E::BombDiffuseText, "BombDiffuseText"}, {E::BombDiffuseButton, "BombDiffuseButton"},
             {E::CountDownText, "CountDownText"}, {E::LevelComplete, "LevelComplete"}})
      element(e, name);
    level.catAnimation = component<platform::Animation>("Cat");
    level.jaw = {object("JawBag")};
    levelData = object("Bag")->addComponent<LevelData>();
    // The flag decides whether the first OK gives the cat's controls back and whether the defused
    // bomb takes an objective off.
    levelData->isdog = dogLevel;
    levelData->AIEnemies = object("Enemies");
    // The list has one entry to go with CurrentLevel 1. A test that raises the level lengthens the
    // list to match, as the bomb test does.
    level.levels = {levelData};
    level.objectives = 1;
    GameManager::Instance().CurrentLevel = 1;
    frames(1);
  }
  ItemPicked* bag() { return component<ItemPicked>("Bag"); }
  void catTo(const char* where) { object("Cat")->transform().setPosition(object(where)->transform().position()); }
  void catAway() { object("Cat")->transform().setPosition({0, 0, -40}); }
  LevelData* levelData = nullptr;
};

TEST_F(BagTest, TheBagIsFoundOnceItsOkStepsGiveTheCatBackThenReleaseTheEnemies) {
  load();
  catTo("Bag");
  steps(1);
  EXPECT_TRUE(bag()->isItemFound);
  EXPECT_TRUE(object("dialogue")->activeSelf());
  EXPECT_TRUE(object("JawBag")->activeSelf());
  EXPECT_FALSE(object("dogControls")->activeSelf());
  EXPECT_FALSE(level.dogJoystick);
  EXPECT_FALSE(object("BagFloor")->getComponent<platform::MeshRenderer>()->enabled());
  EXPECT_FALSE(object("BagGlow")->getComponent<platform::MeshRenderer>()->enabled());
  EXPECT_TRUE(object("PoliceMan")->getComponent<platform::MiniMapMarker>()->enabled());
  EXPECT_EQ(level.arrowDestination, &object("PoliceMan")->transform());

  // Dropped and touched again: still found once.
  object("JawBag")->setActive(false);
  // The step with the cat away ends the first contact, so the return counts as a new entry and not
  // as the same one going on. JawBag, hidden just before, would show again if the bag were found
  // twice.
  catAway();
  steps(1);
  catTo("Bag");
  steps(1);
  EXPECT_FALSE(object("JawBag")->activeSelf()) << "a second touch finds nothing";

  bag()->OkButtonClicked();
  EXPECT_TRUE(object("EndPosition")->activeSelf());
  EXPECT_FALSE(object("dialogue")->activeSelf());
  EXPECT_FALSE(object("BagFloor")->getComponent<platform::BoxCollider>()->enabled());
  EXPECT_FALSE(object("BagFloor")->getComponent<platform::MiniMapMarker>()->enabled());
  EXPECT_FALSE(object("BagGlow")->activeSelf());
  EXPECT_TRUE(level.dogJoystick);
  EXPECT_TRUE(object("dogControls")->activeSelf());
  EXPECT_FALSE(bag()->isonce);
  EXPECT_FALSE(object("Enemies")->activeSelf());

  bag()->OkButtonClicked();
  EXPECT_TRUE(bag()->isonce);
  EXPECT_TRUE(object("Enemies")->activeSelf());
  EXPECT_EQ(bag()->r1, 2);
}

// Found on foot, the first OK shows the delivery spot and leaves the cat's controls away.
TEST_F(BagTest, OnFootTheFirstOkLeavesTheCatsControlsAway) {
  load(false);
  catTo("Bag");
  steps(1);
  ASSERT_TRUE(bag()->isItemFound);
  bag()->OkButtonClicked();
  EXPECT_TRUE(object("EndPosition")->activeSelf());
  // dogControls starts active in the scene, so it has been put away by now, and the flag passed to
  // load keeps this click from bringing it back as it does in the big-cat test.
  EXPECT_FALSE(object("dogControls")->activeSelf());
  EXPECT_FALSE(level.dogJoystick);
  bag()->OkButtonClicked();
  EXPECT_TRUE(bag()->isonce);
  EXPECT_FALSE(object("dogControls")->activeSelf());
}

TEST_F(BagTest, TheBombIsDefusedAndReportedOneSecondLater) {
  struct Case {
    const char* name;
    int level;
    bool dogLevel;
    bool diffuse;
    int objectives;
    std::vector<std::string> calls;
  } cases[] = {
      {"big-cat level", 1, true, true, 0, {"OnLevelCheck(false)"}},
      {"level 6 skips the defuse animation", 6, true, false, 0, {"OnLevelCheck(false)"}},
      {"not a big-cat level", 1, false, true, 1, {"MakeMeAShooter", "OnLevelCheck(false)"}},
  };
  // load leaves one objective open. With the flag true it is taken off, 1 - 1 = 0; with it false
  // the count stays at 1 and MakeMeAShooter is called before the level check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.dogLevel);
    GameManager::Instance().CurrentLevel = c.level;
    // For level 6 this makes six entries sharing the one LevelData, enough for the current level
    // to have its entry.
    level.levels.assign(static_cast<std::size_t>(c.level), platform::Ref<LevelData>(levelData));
    // Shown first, because it starts inactive and the check that it gets hidden would otherwise
    // prove nothing.
    object("JawBag")->setActive(true);
    catTo("Bomb");
    steps(1);
    EXPECT_EQ(BombDiffuse::instance.get(), component<BombDiffuse>("Bomb"));
    for (const char* hidden : {"joystick", "barkbtn", "attackbtn", "JawBag", "BombDiffuseText", "BombDiffuseButton", "ArrowPointer"})
      EXPECT_FALSE(object(hidden)->activeSelf()) << hidden;
    EXPECT_TRUE(object("BombPolice")->activeSelf());
    EXPECT_EQ(component<platform::Animator>("Defuser")->getBool("diffuse"), c.diffuse);
    EXPECT_TRUE(component<platform::Animation>("Cat")->isPlaying("bark"));
    // 0.95 s and then 0.1 s more put the checks on either side of the one-second wait: nothing is
    // reported at about 0.95 s, and the whole list is there by 1.05 s.
    seconds(0.95);
    EXPECT_TRUE(level.calls.empty()) << "the report waits a second";
    EXPECT_TRUE(object("CountDownText")->activeSelf());
    seconds(0.1);
    EXPECT_FALSE(object("CountDownText")->activeSelf());
    EXPECT_EQ(level.calls, c.calls);
    EXPECT_EQ(level.objectives, c.objectives);
    // The next row builds the same names again, so the old objects must go first or lookups could
    // find them.
    clearScene();
  }
}

TEST_F(BagTest, TheBombSiteDoesNothingOnceTheLevelIsComplete) {
  load();
  object("LevelComplete")->setActive(true);
  catTo("Bomb");
  // Two seconds is twice the report delay, so a report that was merely late would still be caught.
  seconds(2);
  EXPECT_FALSE(object("BombPolice")->activeSelf());
  EXPECT_TRUE(level.calls.empty());
}

class PickupTest : public ObjectivesTest {};

TEST_F(PickupTest, ACoinIsTakenOnceByThePlayerAndOtherwiseVanishesAfterFifteenSeconds) {
  build(R"(
objects:
  - name: Player
    tag: Player
    position: [0, 0, -20]
    components: [{type: BoxCollider}, {type: Rigidbody, isKinematic: true}]
    children: [{name: Feet, tag: Player, position: [0, -0.5, 0], components: [{type: BoxCollider, size: [0.5, 0.2, 0.5]}]}]
  - {name: Crate, position: [20, 0, 0], components: [{type: BoxCollider}, {type: Rigidbody, isKinematic: true}]}
  - {name: Coin, position: [0, 0, 0], components: [{type: SphereCollider, isTrigger: true}, {type: CoinPicker}]}
  - {name: Untouched, position: [20, 0, 0], components: [{type: SphereCollider, isTrigger: true}, {type: CoinPicker}]}
)");
  frames(1);
  // Crate and Untouched share the same position, so they overlap from the start and these steps
  // give the crate its chance to take the coin.
  steps(2);
  EXPECT_TRUE(object("Untouched")->activeSelf()) << "a body not tagged Player leaves the coin";
  object("Player")->transform().setPosition({0, 0.2f, 0});  // both colliders touch the coin
  steps(1);
  // The body and its Feet child both carry the Player tag and can enter in the same step, yet the
  // coin must pay once.
  EXPECT_EQ(level.count("UpdateCoins"), 1);
  EXPECT_FALSE(object("Coin")->activeSelf());
  // The short run before this adds little, so after 14.5 s the coin is still inside its fifteen
  // seconds; 0.6 s more makes 15.1 s and takes it over.
  seconds(14.5);
  EXPECT_NE(object("Untouched"), nullptr);
  seconds(0.6);
  EXPECT_EQ(object("Untouched"), nullptr);
}

TEST_F(PickupTest, ADropComesFromTheListAtTheBodyAndABadIndexFallsBackToRandom) {
  // The templates are registered before build because the scene text names them as template:ammo
  // and template:health.
  platform::Assets::addTemplate("ammo", "templates/ammo.yaml", YAML::Load("name: Ammo\n"));
  platform::Assets::addTemplate("health", "templates/health.yaml", YAML::Load("name: Health\n"));
  build(R"(
objects:
  - name: Enemy
    position: [5, 0, 5]
    components:
      - {type: TacticalAgent, bodyTransform: "@hips"}
      - {type: PickupSpawner, isRandom: false, pickupIndex: 1, pickups: ["template:ammo", "template:health"]}
    children: [{name: Hips, id: hips, position: [1, 1, 0]}]
)");
  frames(1);
  auto* spawner = component<PickupSpawner>("Enemy");
  object("Enemy")->sendMessage("SpawnPickup");
  ASSERT_NE(object("Health"), nullptr);
  // The drop appears at bodyTransform, not at the enemy's root: hips at (1, 1, 0) under an enemy
  // at (5, 0, 5) give (6, 1, 5). Index 1 is the second entry, health.
  EXPECT_EQ(object("Health")->transform().position(), vec3(6, 1, 5));
  EXPECT_EQ(object("Ammo"), nullptr);
  // The list has entries 0 and 1, so 7 is out of range. The fallback stores the index it draws
  // back in pickupIndex, which is why the field can be checked for 0 or 1.
  spawner->pickupIndex = 7;
  platform::Random::seed(1);
  spawner->SpawnPickup();
  EXPECT_GE(spawner->pickupIndex, 0);
  EXPECT_LT(spawner->pickupIndex, 2);
}

TEST_F(PickupTest, TheGroundSpawnerPutsItsTemplateOnTheCityGround) {
  platform::Assets::addTemplate("crate", "templates/crate.yaml", YAML::Load("name: SpawnedCrate\n"));
  build("objects:\n  - {name: Spawner, position: [3, 10, -4], components: [{type: Spawner, spawn: \"template:crate\"}]}\n");
  frames(1);
  component<Spawner>("Spawner")->Spawn();
  ASSERT_NE(object("SpawnedCrate"), nullptr);
  // x and z come from the spawner; its height of 10 is replaced by the ground height -58.28.
  EXPECT_EQ(object("SpawnedCrate")->transform().position(), vec3(3, -58.28f, -4));
}

TEST_F(PickupTest, AModeZoneOffersItsButtonOnlyToAPlayerInAnotherMode) {
  build(R"(
objects:
  - {name: Player, tag: Player, position: [0, 0, -20], components: [{type: BoxCollider}, {type: Rigidbody, isKinematic: true}]}
  - {name: CarZone, position: [0, 0, 0], components: [{type: BoxCollider, isTrigger: true, size: [4, 2, 4]}, {type: PlayerTrigger, playerType: Car}]}
  - {name: BikeZone, position: [0, 0, 20], components: [{type: BoxCollider, isTrigger: true, size: [4, 2, 4]}, {type: PlayerTrigger, playerType: Bike}]}
)");
  // The zones are 4 m deep, covering z -2 to 2 and 18 to 22, so the player at z = -20 starts
  // outside both.
  frames(1);
  level.type = PlayerType::Car;
  object("Player")->transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_TRUE(level.calls.empty()) << "already driving a car";
  EXPECT_FALSE(PlayerTrigger::currentTrigger);
  object("Player")->transform().setPosition({0, 0, -20});
  steps(1);
  level.calls.clear();

  level.type = PlayerType::RFPS;
  object("Player")->transform().setPosition({0, 0, 0});
  steps(1);
  EXPECT_EQ(level.calls, std::vector<std::string>{"ButtonsManager(1,true)"});
  EXPECT_EQ(PlayerTrigger::currentTrigger.get(), component<PlayerTrigger>("CarZone"));
  object("CarZone")->setActive(false);  // the controller hides the zone while it is in use
  EXPECT_EQ(level.calls.size(), 1u) << "the zone going away is not the player leaving it";
  object("Player")->transform().setPosition({0, 0, 20});
  // One move takes the player out of the car zone's area and into the bike zone, so currentTrigger
  // has to change hands and the hidden car zone has to come back in the same step.
  steps(1);
  EXPECT_TRUE(object("CarZone")->activeSelf()) << "the zone left behind shows again";
  EXPECT_EQ(PlayerTrigger::currentTrigger.get(), component<PlayerTrigger>("BikeZone"));
  object("Player")->transform().setPosition({0, 0, -20});
  steps(1);
  EXPECT_EQ(level.calls.back(), "ButtonsManager(2,false)");
  EXPECT_FALSE(PlayerTrigger::currentTrigger);
}

TEST_F(PickupTest, TheClimbTriggerAndTheTimedRemoval) {
  build(R"(
objects:
  - {name: Rock, position: [0, 5, 0], components: [{type: BoxCollider}, {type: Rigidbody}]}
  - {name: Climb, id: climb, position: [30, 0, 0], components: [{type: BoxCollider, isTrigger: true, enabled: false}]}
  - {name: Edge, position: [0, 0, 0], components: [{type: BoxCollider, isTrigger: true, size: [3, 3, 3]}, {type: EdgeClimbTriggerActivate, triggerToActivate: "@climb:BoxCollider"}]}
  - {name: Spark, components: [{type: DestroyMe}]}
)");
  frames(1);
  EXPECT_FALSE(component<platform::BoxCollider>("Climb")->enabled());
  // The rock starts at y = 5 above Edge, whose box reaches up to y = 1.5, and the 1.15 s run in
  // all gives it time to fall in. The same span brackets Spark's removal: still there at 0.15 s,
  // gone by 1.15 s.
  seconds(0.15);
  EXPECT_NE(object("Spark"), nullptr);
  seconds(1);
  EXPECT_EQ(object("Spark"), nullptr);
  EXPECT_TRUE(component<platform::BoxCollider>("Climb")->enabled()) << "the falling rock entered the edge";
}

}  // namespace
}  // namespace game::testing
