// Parking bays (VehicleParking_Handler) on real trigger volumes, and car sequences (LevelsScript).
#include "game/objectives/item_picked.h"
#include "game/objectives/levels_script.h"
#include "game/objectives/vehicle_parking_handler.h"
#include "objectives_fixture.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using E = ObjectiveLink::Element;
using platform::vec3;

// A bay at the origin under its mini-map marker, the parking gauge, a spawn point, the player's
// car 20 units away, a bike and an AI car further off.
std::string bayScene(const char* bayFields) {
  // The bay trigger spans -2 to 2 on x and z, so the car at x 20, the bike at x -20 and the AI car
  // at z 40 all start outside it. The handler's entry is left open for bayFields, which must be
  // the inside of a YAML flow mapping such as "isFinal: true".
  return std::string(R"(
objects:
  - {name: Gauge, components: [{type: Image, imageType: Filled, fillAmount: 0}]}
  - {name: Dialogue, active: false, children: [{name: Frame, children: [{name: Message, components: [{type: Text}]}]}]}
  - {name: SpawnPoint, position: [50, 0, 50]}
  - {name: NextSpawn, id: next, position: [-30, 0, 10], rotation: [0, 90, 0]}
  - {name: Companion, id: companion}
  - name: BayRoot
    components: [{type: MiniMapMarker}]
    children:
      - name: Bay
        components:
          - {type: BoxCollider, isTrigger: true, size: [4, 2, 4]}
          - {type: MeshRenderer, mesh: Plane}
          - {type: VehicleParking_Handler, )") + bayFields + R"(}
  - name: PlayerCar
    tag: Player
    position: [20, 0, 0]
    rotation: [0, 30, 0]
    components:
      - {type: BoxCollider, size: [1.5, 1, 3]}
      - {type: Rigidbody, isKinematic: true}
      - {type: CarController, readInput: false}
  - name: BikeRoot
    tag: Bike
    position: [-20, 0, 0]
    components:
      - {type: Rigidbody, isKinematic: true}
    children:
      - {name: BikeBody, tag: Bike, components: [{type: BoxCollider, size: [0.5, 1, 2]}]}
  - name: AICar
    position: [0, 0, 40]
    components:
      - {type: BoxCollider, size: [1.5, 1, 3]}
      - {type: Rigidbody, isKinematic: true}
      - {type: CarController, readInput: false}
      - {type: CarAIDriver}
      - {type: MiniMapMarker, kind: Vehicle}
)";
}

// Loads the bay scene and hands its gauge, dialogue and spawn point to the fixture's level, which
// records the calls made on it; tests then teleport vehicles and count physics steps.
class ParkingTest : public ObjectivesTest {
 protected:
  void load(const char* bayFields) {
    build(bayScene(bayFields));
    element(E::parkingFiller, "Gauge");
    element(E::returnobjectivedialogue, "Dialogue");
    level.spawnPoint = &object("SpawnPoint")->transform();
    // Starting at 3 lets a test tell one count (2) from a double count (1) and from none at all.
    level.objectives = 3;
    steps(1);
  }
  VehicleParking_Handler* bay() { return component<VehicleParking_Handler>("Bay"); }
  float fill() { return component<platform::ui::Image>("Gauge")->fillAmount(); }
  // Sets the transform directly, so the bay reacts only once a physics step has run; follow it
  // with steps().
  void moveTo(const char* name, vec3 p) { object(name)->transform().setPosition(p); }
};

// Each step inside adds 0.5 to the gauge: 0.5 after the first, 1.0 after the second, and the third
// parks the car and empties the gauge again.
TEST_F(ParkingTest, TheBayIsParkedOnTheThirdPhysicsStepInsideAndLeavingEarlierEmptiesTheGauge) {
  load("isFinal: true");
  moveTo("PlayerCar", {0, 0, 0});
  steps(1);
  EXPECT_FLOAT_EQ(fill(), 0.5f);
  EXPECT_FALSE(object("Bay")->getComponent<platform::MeshRenderer>()->enabled()) << "the marker mesh goes on entry";
  steps(1);
  EXPECT_FLOAT_EQ(fill(), 1.0f);
  // A full gauge is not yet a parked car; it takes one more step inside.
  EXPECT_FALSE(bay()->once);
  moveTo("PlayerCar", {20, 0, 0});
  steps(1);
  EXPECT_FLOAT_EQ(fill(), 0.0f) << "two steps and out is not parked";
  EXPECT_FALSE(bay()->once);
  EXPECT_EQ(level.objectives, 3);

  // The count starts over on re-entry, so the two steps spent inside earlier do not help and three
  // new ones are needed.
  moveTo("PlayerCar", {0, 0, 0});
  steps(3);
  EXPECT_TRUE(bay()->once);
  EXPECT_FLOAT_EQ(fill(), 0.0f);
  EXPECT_EQ(GameManager::Instance().GameStatus, "Parked");
  EXPECT_EQ(level.objectives, 2);
  // Gauge, status and objective count are already right straight after the steps; the level's
  // calls are compared only after two more frames.
  frames(2);
  // The whole list is compared, so this also rules out a fade or a respawn, which belong to a bay
  // that is not final.
  EXPECT_EQ(level.calls, std::vector<std::string>{"OnLevelCheck(false)"});
  EXPECT_EQ(object("SpawnPoint")->transform().position(), vec3(50, 0, 50)) << "a final bay moves no spawn point";
  EXPECT_FALSE(object("BayRoot")->getComponent<platform::MiniMapMarker>()->enabled());
}

TEST_F(ParkingTest, AParkedBayNeverTriggersAgainAndTwoVehiclesInsideParkItOnce) {
  load("isFinal: true");
  // Two colliders counting as the player each raise the gauge on every step.
  moveTo("PlayerCar", {0, 0, 0});
  // The bike's collider is on BikeBody and its Rigidbody on BikeRoot, so both objects get the tag,
  // whichever of them the bay looks at.
  object("BikeRoot")->setTag("Player");
  object("BikeBody")->setTag("Player");
  moveTo("BikeRoot", {1, 0, 0});
  // Four steps run past the moment of parking while both vehicles are still inside, giving the
  // second one its chance to count. The objectives must go from 3 to 2, not to 1.
  steps(4);
  EXPECT_TRUE(bay()->once);
  EXPECT_EQ(level.objectives, 2);
  // Leaving and coming back makes a fresh entry, and five steps would be more than enough to park
  // in an unused bay.
  moveTo("PlayerCar", {20, 0, 0});
  moveTo("BikeRoot", {-20, 0, 0});
  steps(1);
  moveTo("PlayerCar", {0, 0, 0});
  steps(5);
  frames(5);
  EXPECT_EQ(level.objectives, 2);
  EXPECT_EQ(level.count("OnLevelCheck(false)"), 1);
}

TEST_F(ParkingTest, ALegBayMovesTheSpawnPointAndRespawnsThePlayerAfterTheFade) {
  // Here calls is the full, ordered list expected by the end, while spawn and yaw say where the
  // level's spawn point must have moved from its start at (50, 0, 50). Without a nextSpawnPoint
  // the vehicle's own pose is taken: the car stands at x 0.5 with its scene yaw of 30, hence {0.5,
  // 0, 0} and 30. With one, NextSpawn gives (-30, 0, 10) and 90.
  struct Case {
    const char* name;
    const char* fields;
    const char* vehicle;
    vec3 at;
    std::vector<std::string> calls;
    vec3 spawn;
    float yaw;
  } cases[] = {
      {"car to the next spawn point", "nextSpawnPoint: \"@next\", companionObjects: [\"@companion\"]", "PlayerCar", {0, 0, 0},
       {"Fade(2,0)", "SpawnPlayer"}, {-30, 0, 10}, 90},
      {"car where it stands", "companionObjects: [\"@companion\"]", "PlayerCar", {0.5f, 0, 0}, {"Fade(2,0)", "SpawnPlayer"},
       {0.5f, 0, 0}, 30},
      {"bike gets off", "carParking: true, nextSpawnPoint: \"@next\", companionObjects: [\"@companion\"]", "BikeRoot",
       {0, 0, 0}, {"Fade(2,0)", "GetOut BikeRoot", "SpawnPlayer"}, {-30, 0, 10}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.fields);
    moveTo(c.vehicle, c.at);
    steps(3);
    frames(2);
    // Parking asks for the fade at once, but the respawn must still be pending at this point.
    EXPECT_EQ(level.calls, std::vector<std::string>{"Fade(2,0)"});
    EXPECT_TRUE(object(c.vehicle)->getComponent<platform::Rigidbody>()->isKinematic());
    seconds(0.45);  // the wait is real time
    // For the bike, getting off has to come between the fade and the respawn; the ordered
    // comparison checks that too.
    EXPECT_EQ(level.calls, c.calls);
    // The scene builds the car kinematic, so a false here shows that the respawn released it. The
    // bike is left out of this check.
    if (std::string(c.vehicle) == "PlayerCar") {
      EXPECT_FALSE(object(c.vehicle)->getComponent<platform::Rigidbody>()->isKinematic()) << "the car drives the next leg";
    }
    platform::Transform& spawn = object("SpawnPoint")->transform();
    EXPECT_NEAR(glm::distance(spawn.position(), c.spawn), 0, 1e-3);
    EXPECT_NEAR(spawn.eulerAngles().y, c.yaw, 1e-2);
    EXPECT_NEAR(spawn.eulerAngles().x, 0, 1e-3);
    EXPECT_FALSE(object("Companion")->activeSelf());
    EXPECT_FALSE(object("BayRoot")->getComponent<platform::MiniMapMarker>()->enabled());
    // The next case builds objects with the same names, so the old ones must go first or lookups
    // by name would be ambiguous.
    clearScene();
  }
}

// The bay here leaves carParking unset, and four steps, enough to park the car, do not even move
// the gauge. The bike case of the leg-bay test sets carParking and does park.
TEST_F(ParkingTest, ABikeParksOnlyInACarParkingBay) {
  load("isFinal: true");
  moveTo("BikeRoot", {0, 0, 0});
  steps(4);
  EXPECT_FLOAT_EQ(fill(), 0.0f);
  EXPECT_FALSE(bay()->once);
}

// The AI car carries no Player tag. Its entry disables its driver and controller and leaves the
// player's gauge alone.
TEST_F(ParkingTest, AnAiBayHaltsTheComputerDrivenCarThatEnters) {
  load("isAI: true");
  moveTo("AICar", {0, 0, 0});
  steps(2);
  platform::GameObject* ai = object("AICar");
  EXPECT_FALSE(ai->getComponent<platform::car::CarAIDriver>()->enabled());
  EXPECT_FALSE(ai->getComponent<platform::car::CarController>()->enabled());
  // The car's marker is hidden through its shown state while the component itself stays enabled,
  // so the two are checked apart.
  EXPECT_TRUE(ai->getComponent<platform::MiniMapMarker>()->enabled());
  EXPECT_FALSE(ai->getComponent<platform::MiniMapMarker>()->shown());
  EXPECT_FALSE(object("Bay")->getComponent<platform::MiniMapMarker>());
  EXPECT_FALSE(object("Bay")->getComponent<platform::MeshRenderer>()->enabled());
  EXPECT_FLOAT_EQ(fill(), 0.0f) << "the AI car is not the player";
}

TEST_F(ParkingTest, OnLevelFiveTheBayAsksForTheBagFirst) {
  for (bool delivered : {false, true}) {
    SCOPED_TRACE(delivered ? "bag delivered" : "bag not delivered");
    load("isFinal: true");
    // This second build adds the bag beside the bay scene already loaded; it does not replace it.
    build("objects:\n  - {name: Bag, components: [{type: ItemPicked}]}\n");
    frames(1);
    ItemPicked::instance->isonce = delivered;
    level.current = 5;
    // The dialogue starts in the opposite state to the one expected, so both passes check a real
    // change: off to on without the bag, on to off with it.
    object("Dialogue")->setActive(delivered);
    // Half speed differs from the normal 1, so it shows whether the bay touched the time scale:
    // with the bag delivered it goes back to 1, without it stays at 0.5.
    platform::Time::setTimeScale(0.5f);
    moveTo("PlayerCar", {0, 0, 0});
    // One step is enough because the bay answers on entry, long before the third step that would
    // park the car.
    steps(1);
    EXPECT_EQ(object("Dialogue")->activeSelf(), !delivered);
    if (!delivered) {
      EXPECT_EQ(component<platform::ui::Text>("Message")->text(), "Good Job , Now Knock Down the Gangster Mafia");
      EXPECT_FLOAT_EQ(platform::Time::timeScale(), 0.5f);
    } else {
      EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.0f);
    }
    // The time scale is global and would otherwise carry over into the next pass.
    platform::Time::setTimeScale(1);
    clearScene();
  }
}

// Car sequences.
class SequenceTest : public ObjectivesTest {
 protected:
  // Builds a sequence of `sets` inactive car sets, each worth `perSet` car objectives; `fields` is
  // added to the LevelsScript entry and picks the kind of level.
  void load(const char* fields, int sets = 3, int perSet = 1) {
    std::string yaml = R"(
objects:
  - {name: Instruction, id: instruction, active: false, children: [{name: Line, components: [{type: Text}]}]}
  - {name: BusInstruction, id: businstruction, active: false}
  - {name: Bus, id: bus, active: false, components: [{type: BoxCollider}, {type: Rigidbody}, {type: CarController, readInput: false}, {type: CarAIDriver}]}
)";
    std::string list;
    // With two sets of one objective, list becomes {car: "@set0", carobjectives: 1}, {car:
    // "@set1", carobjectives: 1}, and matching Set0 and Set1 objects are added to the scene.
    for (int i = 0; i < sets; ++i) {
      yaml += "  - {name: Set" + std::to_string(i) + ", id: set" + std::to_string(i) + ", active: false}\n";
      list += std::string(i ? ", " : "") + "{car: \"@set" + std::to_string(i) + "\", carobjectives: " + std::to_string(perSet) + "}";
    }
    yaml += "  - {name: Sequence, components: [{type: LevelsScript, CarLevelInstruction: \"@instruction\", "
            "BusLevelInstruction: \"@businstruction\", Bus: \"@bus\", cars: [" + list + "], " + fields + "}]}\n";
    build(yaml);
  }
  LevelsScript* sequence() { return component<LevelsScript>("Sequence"); }
  bool shown(const char* name) { return object(name)->activeSelf(); }
  // Returns a reference into the GameManager, so a test can lower the count as the loss of a
  // target would and let the sequence notice on the next frame.
  int& carObjectives() { return GameManager::Instance().CarObjectives; }
};

TEST_F(SequenceTest, ThreeSetsAdvanceWithTheirInstructionsAndTheLevelIsWonAfterTheThird) {
  level.instructions = {"Chase the red car", "Stop the helicopter"};
  // Seven is more than one win could count off, so the 0 at the end shows that winning clears the
  // objectives instead of taking one away.
  level.objectives = 7;
  // InstructionCount is the index of the next line. At 1 it shows "Stop the helicopter" and
  // becomes 2; 2 is past the two-line list, so the next change falls back to index 0 and leaves
  // the count at 1.
  GameManager::Instance().InstructionCount = 1;
  load("isBusLevel: false");
  frames(1);
  EXPECT_TRUE(shown("Set0"));
  EXPECT_EQ(carObjectives(), 1);
  // With an objective still open, time alone must not bring the next set.
  frames(10);
  EXPECT_FALSE(shown("Set1"));

  carObjectives() -= 1;  // a helicopter of the set is destroyed
  frames(1);
  EXPECT_TRUE(shown("Set1"));
  EXPECT_TRUE(shown("Instruction"));
  EXPECT_EQ(component<platform::ui::Text>("Line")->text(), "Stop the helicopter");
  EXPECT_EQ(GameManager::Instance().InstructionCount, 2);
  seconds(4.9);
  EXPECT_TRUE(shown("Set0"));
  seconds(0.2);
  EXPECT_FALSE(shown("Set0")) << "the previous set goes 5 s later";

  carObjectives() -= 1;
  frames(1);
  EXPECT_EQ(component<platform::ui::Text>("Line")->text(), "Chase the red car") << "the count wraps past the list";
  EXPECT_EQ(GameManager::Instance().InstructionCount, 1);
  EXPECT_TRUE(shown("Set2"));
  EXPECT_TRUE(level.calls.empty());

  // No set follows the third, so clearing it wins the level.
  carObjectives() -= 1;
  frames(1);
  EXPECT_TRUE(sequence()->iswin);
  EXPECT_EQ(level.objectives, 0);
  EXPECT_EQ(level.calls, std::vector<std::string>{"OnLevelCheck(false)"});
  // The count stays at 0 from here on, yet the win must be reported only once.
  frames(5);
  EXPECT_EQ(level.count("OnLevelCheck(false)"), 1);
}

TEST_F(SequenceTest, AParkingLevelShowsItsFirstSetOnTheFirstFrameOnceTheCountIsReset) {
  // Set before the scene is built, so the sequence meets the leftover count from its very first
  // frame.
  carObjectives() = 2;  // left by an earlier level
  load("isparkingLevel: true");
  frames(3);
  EXPECT_FALSE(shown("Set0")) << "a count left over holds the first set back";
  carObjectives() = 0;  // the level's set-up resets it
  frames(1);
  EXPECT_TRUE(shown("Set0"));
  EXPECT_EQ(carObjectives(), 1);
  EXPECT_EQ(sequence()->carno, 1);
}

TEST_F(SequenceTest, ABusLevelHoldsTheBusUntilPlayStartsThenLetsItDrive) {
  load("isBusLevel: true", 2);
  frames(2);
  platform::GameObject* bus = object("Bus");
  EXPECT_TRUE(bus->activeSelf());
  // The scene asks for neither a kinematic body nor a disabled driver, so both come from the
  // sequence holding the bus.
  EXPECT_TRUE(bus->getComponent<platform::Rigidbody>()->isKinematic());
  EXPECT_FALSE(bus->getComponent<platform::car::CarAIDriver>()->enabled());
  seconds(2);
  EXPECT_TRUE(bus->getComponent<platform::Rigidbody>()->isKinematic()) << "play has not begun";
  // The delay runs from this flag, not from the scene's load: the bus is still held 0.45 s later
  // and is free by 0.55 s.
  GameManager::Instance().isgamestart = true;
  seconds(0.45);
  EXPECT_TRUE(bus->getComponent<platform::Rigidbody>()->isKinematic());
  seconds(0.1);
  EXPECT_FALSE(bus->getComponent<platform::Rigidbody>()->isKinematic());
  EXPECT_TRUE(bus->getComponent<platform::car::CarAIDriver>()->enabled());
  EXPECT_TRUE(bus->getComponent<platform::car::CarController>()->enabled());
  // Clearing the count moves a bus level on to its next set as well, but with the bus instruction
  // in place of the car one.
  carObjectives() = 0;
  frames(1);
  EXPECT_TRUE(shown("BusInstruction"));
  EXPECT_FALSE(shown("Instruction"));
  EXPECT_TRUE(shown("Set1"));
}

}  // namespace
}  // namespace game::testing
