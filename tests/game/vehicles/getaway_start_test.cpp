// The fleeing car's fair start: it stands still while the objective is read and the bike is
// brought up, and drives off its route only once the rider is on the bike.
#include <gtest/gtest.h>

#include "game/vehicles/bike_drop.h"
#include "game/vehicles/getaway_start.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/physics/rigidbody.h"
#include "tests/game/vehicles/vehicles_fixture.h"

using namespace game;
using namespace platform;

namespace {

// Open ground, the bike (hidden until it is brought up) and the gang's getaway car, set up as the
// chase levels set it up, at the start of a straight route 200 m long.
std::string scene(const std::string& start) {
  return R"(  - {name: Ground, position: [0, -0.5, 0], components: [{type: BoxCollider, size: [600, 1, 600]}]}
  - name: Bike
    id: bike
    tag: Bike
    active: false
    components:
      - {type: BikeDrop, BikeRider: ['@rider'], BikeCamera: '@bikecam', bikeenter: '@mountzone', VehcileControls: '@bikecontrols'}
    children:
      - {name: Rider, id: rider, active: false}
  - {name: BikeCamera, id: bikecam, active: false}
  - {name: BikeControls, id: bikecontrols, active: false}
  - {name: MountZone, id: mountzone}
  - {name: RouteEnd, id: route_end, position: [0, 0, 230]}
  - template: gang_car
    name: Getaway
    id: getaway
    position: [0, 0.3, 30]
    components:
      - {type: BoxCollider, center: [0, 0.75, 0], size: [1.8, 0.8, 4.7]}
      - {type: Rigidbody, mass: 1500}
      - {type: CarController, readInput: false}
      - {type: CarAIDriver, route: ['@route_end'], loop: false, cruiseSpeed: 45}
      - )" + start + "\n";
}

class GetawayStartTest : public precinct_test::VehiclesTest {
 protected:
  void build(const std::string& start) {
    car::registerModule();
    engine->addSystem(&cars, car::CarSystem::kOrder);
    GameManager::Instance().isgamestart = false;  // the objective dialog is up
    lm = level({0, 1.2f, 0}, 0, "", scene(start), "[Bike]");
    ASSERT_NE(lm, nullptr);
    getaway = GameObject::find("/Getaway");
    ASSERT_NE(getaway, nullptr);
    frames(1);
    startZ = getaway->transform().position().z;
  }
  void TearDown() override {
    GameManager::Instance().isgamestart = false;
    engine->removeSystem(&cars);
    precinct_test::VehiclesTest::TearDown();
  }
  void seconds(double s) { engine->runSeconds(s); }
  float travelled() const { return getaway->transform().position().z - startZ; }
  BikeDrop& drop() { return *lm->CurrentBike->getComponent<BikeDrop>(); }

  car::CarSystem cars;
  LevelManager* lm = nullptr;
  GameObject* getaway = nullptr;
  float startZ = 0;
};

TEST_F(GetawayStartTest, TheCarWaitsForTheConfirmAndTheMountedRiderThenDrivesOff) {
  build("{type: GetawayStart, headStart: 0.5}");
  seconds(3);  // the objective is being read, the world at normal time behind the dialog
  EXPECT_LT(std::abs(travelled()), 0.3f) << "gone before the objective was confirmed";

  GameManager::Instance().isgamestart = true;
  lm->CurrentBike->setActive(true);  // brought up: shown, not yet mounted
  seconds(2);
  EXPECT_LT(std::abs(travelled()), 0.3f) << "gone while the bike was still being brought up";

  lm->CurrentBike->sendMessage("Act");
  ASSERT_TRUE(drop().opened);
  seconds(0.3f);
  EXPECT_LT(std::abs(travelled()), 0.3f) << "the head start is the rider's";
  seconds(4);
  EXPECT_TRUE(getaway->getComponent<GetawayStart>()->released);
  EXPECT_GT(travelled(), 10) << "the getaway never drove off";
}

TEST_F(GetawayStartTest, AChaseOnFootWaitsOnlyForTheConfirm) {
  build("{type: GetawayStart, waitForRider: false, headStart: 0}");
  seconds(2);
  EXPECT_LT(std::abs(travelled()), 0.3f);
  GameManager::Instance().isgamestart = true;
  seconds(4);
  EXPECT_GT(travelled(), 10);
}

TEST_F(GetawayStartTest, ACarCaughtBeforeItGotAwayStaysStopped) {
  build("{type: GetawayStart, headStart: 1}");
  GameManager::Instance().isgamestart = true;
  lm->CurrentBike->setActive(true);
  lm->CurrentBike->sendMessage("Act");
  // The catch halts it during the head start: its body turns kinematic, its driver off.
  getaway->getComponent<Rigidbody>()->setKinematic(true);
  seconds(3);
  EXPECT_TRUE(getaway->getComponent<GetawayStart>()->released);
  EXPECT_FALSE(getaway->getComponent<car::CarAIDriver>()->enabled());
  EXPECT_LT(std::abs(travelled()), 0.3f);
}

}  // namespace
