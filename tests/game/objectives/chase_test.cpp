// The fleeing vehicle's catch (CheckDistance), the route stop (StopCar) and the enemy group
// that starts hunting (StartEnemy).
#include "game/objectives/check_distance.h"
#include "game/objectives/start_enemy.h"
#include "game/objectives/stop_car.h"
#include "objectives_fixture.h"
#include "platform/core/random.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/physics/rigidbody.h"

namespace game::testing {
namespace {

using E = ObjectiveLink::Element;

// A fleeing vehicle 100 units down the road with two gangsters riding in it, the player on
// foot, the player's bike and car (both hidden: on foot) at the start, and the controller's
// bike buttons.
std::string chaseScene(const char* kind, const char* extra = "") {
  // The kind argument becomes the value of m_VehicalType. The extra text is pasted inside the same
  // component's braces, so it has to begin with a comma, as in ", isHelicopter: true". The scene
  // text ends with a newline after the last gangster, so a test can append further root objects
  // indented by two spaces.
  return std::string(R"(
objects:
  - {name: Ground, position: [0, -0.5, 0], components: [{type: BoxCollider, size: [400, 1, 400]}]}
  - {name: Player, id: player, tag: Player, position: [0, 1, 0], components: [{type: BoxCollider}, {type: ShooterPlayer}]}
  - {name: PlayerBike, id: bike, tag: Bike, active: false, position: [0, 1, 0]}
  - {name: PlayerCar, id: car, tag: Player, active: false, position: [0, 1, 0]}
  - {name: bikeExitButton, active: true}
  - {name: bikeSpawnButton, active: false}
  - {name: Biker, id: biker}
  - name: Fleeing
    id: fleeing
    position: [0, 0.5, 100]
    components:
      - {type: BoxCollider, center: [0, 0.5, 0], size: [2, 1, 4]}
      - {type: Rigidbody, mass: 1200}
      - {type: CarController, readInput: false}
      - {type: CarAIDriver}
      - {type: MiniMapMarker, kind: Enemy}
      - {type: CheckDistance, m_VehicalType: )") + kind + R"(, Player: "@player", Biker: "@biker" )" + extra + R"(}
    children:
      - name: Gangsters
        children:
          - {name: G1, active: false, components: [{type: NPCBrain, enabled: false}]}
          - {name: G2, active: false, components: [{type: NPCBrain, enabled: false}]}
)";
}

// The usual course of a chase test is to load the scene, put the player or a rig next to the
// vehicle with reach, and let frames or seconds pass before looking at the result. What the catch
// asks of the level controller is read from level.calls.
class ChaseTest : public ObjectivesTest {
 protected:
  void load(const std::string& yaml) {
    GameManager::Instance().isgamestart = true;  // the objective has been read
    build(yaml);
    // The elements are looked up by name in the built scene, so this has to come after build; a
    // name that is not found would store null. Hidden objects are found too, which the inactive
    // bike and car need.
    element(E::CurrentBike, "PlayerBike");
    element(E::CurrentCar, "PlayerCar");
    element(E::bikeExitButton, "bikeExitButton");
    element(E::bikeSpawnButton, "bikeSpawnButton");
    frames(1);
  }
  CheckDistance* chase() { return component<CheckDistance>("Fleeing"); }
  // A vehicle counts as halted when its body is kinematic and both its controller and its AI
  // driver are disabled. A false result means that at least one of the three has not happened yet.
  // The named object must have all three components, since none of the lookups is checked for
  // null.
  bool halted(const char* name) {
    platform::GameObject* v = object(name);
    return v->getComponent<platform::Rigidbody>()->isKinematic() && !v->getComponent<platform::car::CarController>()->enabled() &&
           !v->getComponent<platform::car::CarAIDriver>()->enabled();
  }
  // Puts the object 5 units from the vehicle on its low z side: with the vehicle at z 100 the
  // object lands at z 95. Its height becomes that of the vehicle too.
  void reach(const char* who) { object(who)->transform().setPosition(object("Fleeing")->transform().position() + platform::vec3(0, 0, -5)); }
};

TEST_F(ChaseTest, OnFootTheCatchLeavesThePlayerAloneOnABikeOrInTheCarItPutsThemOnFoot) {
  struct Case {
    const char* name;
    const char* rig;  // what the player is in, shown; the others stay at the start
    // Compared as a whole with the recorded calls, so an extra call or a different order fails as
    // well. On foot the list must stay empty.
    std::vector<std::string> calls;
    bool exitShown, spawnShown;
  } cases[] = {
      {"on foot", "Player", {}, true, false},
      {"on the bike", "PlayerBike", {"MakeMeAShooter", "crosshire(true)"}, false, true},
      // A driver has no bike to call: the bike's buttons stay as they were.
      {"in the car", "PlayerCar", {"MakeMeAShooter", "crosshire(true)"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(chaseScene("Car"));
    // Loading runs a frame, so the list is emptied here to hold just what the steps below cause.
    level.calls.clear();
    const std::string rig = c.rig;
    // These two values must agree with the rig being shown: on foot gives true and RFPS, the bike
    // gives false and Bike, the car gives false and Car.
    level.rfps = rig == "Player";
    level.type = rig == "PlayerCar" ? PlayerType::Car : rig == "PlayerBike" ? PlayerType::Bike : PlayerType::RFPS;
    // Both rigs are hidden in the scene text and at most one is shown per case. The Player object
    // stays active in all three cases, left at the start when a rig is used.
    object("PlayerBike")->setActive(rig == "PlayerBike");
    object("PlayerCar")->setActive(rig == "PlayerCar");
    frames(2);
    EXPECT_FALSE(chase()->isout) << "100 units away is no catch";
    reach(c.rig);
    frames(1);
    EXPECT_TRUE(chase()->isout);
    EXPECT_EQ(level.calls, c.calls);
    EXPECT_EQ(object("bikeExitButton")->activeSelf(), c.exitShown);
    EXPECT_EQ(object("bikeSpawnButton")->activeSelf(), c.spawnShown);
    // Staying close, or reaching it again, catches nothing more.
    frames(30);
    // Calling the completion by hand acts as a second catch while isout is already true; the list
    // of calls must not grow.
    chase()->ChaseComplete();
    EXPECT_EQ(level.calls, c.calls);
    // The next case builds objects with the same names and lookups return the first match, so this
    // scene has to be gone by then.
    clearScene();
  }
}

TEST_F(ChaseTest, TheCaughtCarStopsAfterATenthAndItsGangstersComeOutFiveSecondsLater) {
  load(chaseScene("Car"));
  reach("Player");
  frames(1);
  EXPECT_FALSE(halted("Fleeing")) << "the halt waits 0.1 s";
  // The waits add up from the frame of the catch: 0.12 s is just past the halt, 4.82 s is still
  // short of the gangsters' release, and 5.12 s is just past it.
  seconds(0.12);
  EXPECT_TRUE(halted("Fleeing"));
  EXPECT_EQ(object("Fleeing")->getComponent<platform::MiniMapMarker>(), nullptr) << "its marker is removed at once";
  seconds(4.7);
  EXPECT_FALSE(object("G1")->activeSelf());
  seconds(0.3);
  for (const char* g : {"G1", "G2"}) {
    // The gangsters start both inactive and with a disabled brain, so showing the object alone
    // would not be enough.
    EXPECT_TRUE(object(g)->activeSelf()) << g;
    EXPECT_TRUE(object(g)->getComponent<platform::NPCBrain>()->enabled()) << g;
  }
  EXPECT_TRUE(object("Biker")->activeSelf()) << "only an ATV's rider is hidden";
}

TEST_F(ChaseTest, AnAtvReleasesItsGangstersAndHidesItsRiderUnlessItCarriesNone) {
  for (bool gangsters : {true, false}) {
    SCOPED_TRACE(gangsters ? "with gangsters" : "empty");
    std::string yaml = chaseScene("ATV");
    // Cuts the text at the Gangsters child and puts a childless one in its place. This works
    // because Gangsters is the last entry of the scene text, and the searched string must match
    // its indentation of six spaces.
    if (!gangsters) yaml = yaml.substr(0, yaml.find("      - name: Gangsters")) + "      - {name: Gangsters}\n";
    load(yaml);
    reach("Player");
    // Six seconds cover both the halt and the gangsters' delay of five seconds.
    seconds(6);
    EXPECT_TRUE(halted("Fleeing"));
    EXPECT_EQ(object("Biker")->activeSelf(), !gangsters);
    // G2 does not exist in the empty case, so looking it up there would give null.
    if (gangsters) {
      EXPECT_TRUE(object("G2")->activeSelf());
    }
    clearScene();
  }
}

TEST_F(ChaseTest, AHelicopterReleasesNoGangstersAndTurnsOnThePlayer) {
  // Helecopter points at the vehicle itself, so the part that turns to the player is Fleeing,
  // whose forward direction is checked at the end.
  load(chaseScene("Helecopter", ", isHelicopter: true, Helecopter: \"@fleeing\""));
  EXPECT_FALSE(chase()->Gangsters) << "a helicopter takes no gangsters";
  reach("Player");
  // Longer than the five seconds after which a car releases its gangsters, so finding them still
  // hidden below is meaningful.
  seconds(6);
  EXPECT_TRUE(halted("Fleeing"));
  EXPECT_TRUE(chase()->helicopterChase);
  EXPECT_FALSE(object("G1")->activeSelf());
  EXPECT_FALSE(object("G2")->activeSelf());
  // It faces the player it engages.
  platform::vec3 toPlayer = glm::normalize(object("Player")->transform().position() - object("Fleeing")->transform().position());
  // Both vectors have unit length, so 0.99 allows about 8 degrees between them.
  EXPECT_GT(glm::dot(object("Fleeing")->transform().forward(), toPlayer), 0.99f);
}

TEST_F(ChaseTest, InABusLevelOnlyTheBusIsHalted) {
  std::string bus = R"(
  - name: Bus
    id: bus
    position: [0, 0.5, 60]
    components:
      - {type: BoxCollider, center: [0, 1, 0], size: [2.5, 2, 10]}
      - {type: Rigidbody, mass: 8000}
      - {type: CarController, readInput: false}
      - {type: CarAIDriver}
)";
  load(chaseScene("Car", ", isbusLevel: true, Bus: \"@bus\"") + bus);
  // The player now stands at z 95, which is 5 units from the fleeing vehicle but 35 from the bus
  // at z 60, so no catch may follow.
  reach("Player");
  frames(10);
  EXPECT_FALSE(chase()->isout) << "the catch is measured to the bus";
  // Brings the bus to about z 115, 20 units from the player, who does not move.
  object("Bus")->transform().setPosition(object("Fleeing")->transform().position() + platform::vec3(0, 0, 15));
  seconds(0.2);
  EXPECT_TRUE(chase()->isout);
  EXPECT_TRUE(halted("Bus"));
  EXPECT_FALSE(halted("Fleeing"));
  EXPECT_NE(object("Fleeing")->getComponent<platform::MiniMapMarker>(), nullptr);
}

// The helicopter gun, on a helicopter already engaging the player 30 units away.
class HelicopterGunTest : public ChaseTest {
 protected:
  void load(const char* extraObjects = "") {
    // The scene starts with the chase already engaged, so no catch is needed first, and Dis is far
    // below the 30 units to the player. The gun is a root object placed at z 30 on its own,
    // because moving the vehicle below does not carry it along.
    ChaseTest::load(chaseScene("Helecopter", ", isHelicopter: true, Dis: 5, HelicopterGun: \"@gun\", helicopterChase: true") +
                    "  - {name: Gun, id: gun, position: [0, 1, 30]}\n" + extraObjects);
    object("Fleeing")->transform().setPosition({0, 0.5f, 30});
  }
  float hitPoints() { return component<platform::ShooterPlayer>("Player")->hitPoints; }
};

TEST_F(HelicopterGunTest, AboutHalfTheShotsHitAndOnlyAClearLineDoesDamage) {
  // The wall stands at z 15, halfway between the gun at z 30 and the player at z 0, and is wide
  // and high enough to cover the line between them.
  const char* wall = "  - {name: Wall, position: [0, 1, 15], components: [{type: BoxCollider, size: [10, 10, 1]}]}\n";
  // A trigger volume round the player (the bike's mount zone is one) is no cover.
  const char* zone = "  - {name: Zone, position: [0, 1, 0], components: [{type: BoxCollider, isTrigger: true, size: [4, 4, 4]}]}\n";
  struct Case {
    const char* name;
    int character;
    const char* extraObjects;
    float perShot;
  } cases[] = {
      {"first character", 1, "", 8}, {"second character", 2, "", 5},
      {"any other character", 3, "", 0}, {"wall between", 1, wall, 0},
      {"trigger zone round the player", 1, zone, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeding for every case keeps its hits independent of how many random numbers the earlier
    // cases used.
    platform::Random::seed(7);
    GameManager::Instance().CurrentChracter = c.character;
    load(c.extraObjects);
    seconds(40);  // 20 calls, one every 2 s
    float lost = 100 - hitPoints();
    // Handled apart because the hit count below divides by the damage per shot.
    if (c.perShot == 0) {
      EXPECT_EQ(lost, 0);
    } else {
      // Adding 0.5 before the cast rounds to the nearest whole number: a loss of 80 at 8 per shot
      // gives 10 hits. Multiplying back then proves that the loss is made of whole hits.
      int shots = static_cast<int>(lost / c.perShot + 0.5f);
      EXPECT_FLOAT_EQ(lost, shots * c.perShot);
      // About 10 of the 20 shots should hit; the wide band from 4 to 16 leaves room for chance.
      EXPECT_GE(shots, 4);
      EXPECT_LE(shots, 16);
    }
    clearScene();
  }
}

TEST_F(HelicopterGunTest, AfterALossTheGunFiresAtMostOnceMore) {
  platform::Random::seed(3);
  load();
  seconds(5);
  EXPECT_TRUE(chase()->isInvoking("ShootGunHelicopter"));
  GameManager::Instance().GameStatus = "Loose";
  float before = hitPoints();
  seconds(20);
  EXPECT_FALSE(chase()->isInvoking("ShootGunHelicopter"));
  // One more hit is allowed for, at 8 points, the larger damage in the table of the test above.
  EXPECT_GE(hitPoints(), before - 8);
}

TEST_F(ChaseTest, StopCarHaltsItsVehicleOnceTheTargetIsNearAndAHelicopterKeepsFlashing) {
  // This test calls build directly instead of load, so it has to set the flag itself.
  GameManager::Instance().isgamestart = true;
  build(chaseScene("Car") + R"(
  - {name: Flash, id: flash, active: false}
  - name: StopPoint
    position: [0, 0, 50]
    components: [{type: StopCar, target: "@player", Player: "@fleeing", isHelicopter: true, flush: "@flash"}]
)");
  frames(2);
  EXPECT_FALSE(component<StopCar>("StopPoint")->isStop);
  // The target comes from 50 to about 15 units from the stop point at z 50.
  object("Player")->transform().setPosition({0, 1, 35});
  frames(1);
  EXPECT_TRUE(component<StopCar>("StopPoint")->isStop);
  // This halt is StopCar's doing: the vehicle's own CheckDistance would wait 0.1 s after a catch,
  // and here a single frame has passed.
  EXPECT_TRUE(halted("Fleeing"));
  EXPECT_TRUE(object("Flash")->activeSelf());
  // Hidden by hand so that finding it active again shows a later call at work, not the first one.
  object("Flash")->setActive(false);
  seconds(2.1);
  EXPECT_TRUE(object("Flash")->activeSelf()) << "every call of the gun shows the flash again";
  platform::vec3 toTarget = glm::normalize(object("Player")->transform().position() - object("Fleeing")->transform().position());
  EXPECT_GT(glm::dot(object("Fleeing")->transform().forward(), toTarget), 0.99f);
}

TEST_F(ChaseTest, StartEnemySendsEveryActiveEnemyOfTheGroupHuntingWithin50Units) {
  build(R"(
objects:
  - {name: Player, id: player, tag: Player, position: [0, 0, 0]}
  - {name: PlayerBike, tag: Bike, active: false}
  - name: Group
    position: [0, 0, 80]
    components: [{type: StartEnemy}]
    children:
      - {name: A, components: [{type: NPCBrain}]}
      - {name: B, components: [{type: NPCBrain}]}
      - {name: Off, active: false, components: [{type: NPCBrain}]}
)");
  element(E::CurrentBike, "PlayerBike");
  element(E::PlayerMain, "Player");
  // The group was built before the elements were registered; switching it off and on makes it
  // become active again with them in place.
  object("Group")->setActive(false);
  object("Group")->setActive(true);
  frames(5);
  EXPECT_FALSE(component<StartEnemy>("Group")->starthunt);
  // The group stands at z 80, so this brings the player from 80 units to 49, just inside the range
  // of 50.
  object("Player")->transform().setPosition({0, 0, 31});
  frames(1);
  EXPECT_TRUE(component<StartEnemy>("Group")->starthunt);
  // The component is switched off once the hunt has started.
  EXPECT_FALSE(component<StartEnemy>("Group")->enabled());
  EXPECT_TRUE(component<platform::NPCBrain>("A")->huntingPlayer);
  EXPECT_TRUE(component<platform::NPCBrain>("B")->huntingPlayer);
  EXPECT_FALSE(component<platform::NPCBrain>("Off")->huntingPlayer) << "hidden enemies are left out";
}

}  // namespace
}  // namespace game::testing
