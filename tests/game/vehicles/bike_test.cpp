// The bike brought to the player: placing beside the spawn point, the mount and dismount on the
// bike, the mount button and its trigger, the dismount button, the model pickers.
#include <gtest/gtest.h>

#include "game/vehicles/bike_drop.h"
#include "game/vehicles/bike_enter.h"
#include "game/vehicles/bike_manager.h"
#include "game/vehicles/bike_spawn.h"
#include "game/vehicles/car_manager.h"
#include "game/vehicles/set_bike.h"
#include "platform/ui/button.h"
#include "tests/game/vehicles/vehicles_fixture.h"

using namespace game;
using namespace platform;

namespace {

// The bike with what it shows while ridden, hidden as the scene holds it until it is placed.
const char* kBike = R"(  - name: Bike
    id: bike
    tag: Bike
    active: false
    components:
      - {type: BoxCollider, center: [0, 0.6, 0], size: [0.6, 0.9, 2]}
      - {type: BikeDrop, BikeRider: ['@rider'], BikeCamera: '@bikecam', bikeenter: '@mountzone', VehcileControls: '@bikecontrols'}
    children:
      - {name: Rider, id: rider, active: false}
  - {name: BikeCamera, id: bikecam, active: false}
  - {name: BikeControls, id: bikecontrols, active: false}
  - {name: MountZone, id: mountzone}
  - name: MountButton
    id: mount
    components: [{type: Button}]
)";

class BikeSpawnTest : public precinct_test::VehiclesTest {
 protected:
  // The controller with a bike spawner whose mount button is counted.
  void build(vec3 spawn, float yaw, const std::string& walls) {
    // The spawner is an extra component on the level controller, and the walls are appended as
    // further scene objects. They must be in the scene from the start because StartSpawn tests for
    // room at once.
    lm = level(spawn, yaw, "      - {type: BikeSpawn, BikeDistance: 4, enterbtn: '@mount:Button'}\n", std::string(kBike) + walls);
    ASSERT_NE(lm, nullptr);
    // Reset here because one test builds several levels in turn with the same fixture object.
    mountPresses = 0;
    spawner = lm->getComponent<BikeSpawn>();
    bike = lm->CurrentBike.get();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(lm->CurrentBike.get(), nullptr);
    // The extra listener only counts. StartSpawn is expected to run the button's handlers itself,
    // without anybody pressing it.
    GameObject::find("/MountButton")->getComponent<ui::Button>()->onClick.addListener([this] { ++mountPresses; });
  }
  LevelManager* lm = nullptr;
  BikeSpawn* spawner = nullptr;
  GameObject* bike = nullptr;
  int mountPresses = 0;
};

// Writes one box as a line of scene text. The scale gives the collider its size, so a centre at x
// 0.8 with size 0.2 covers x 0.7 to 0.9.
std::string wall(vec3 at, vec3 size) {
  return "  - {name: Wall, position: [" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
         std::to_string(at.z) + "], scale: [" + std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
         std::to_string(size.z) + "], components: [{type: BoxCollider}]}\n";
}

TEST_F(BikeSpawnTest, PlacesTheBikeBesideTheSpawnPointOnTheSideWithRoom) {
  // The clearance lines run 3 units under the spawn point: walls are tested there.
  const struct {
    const char* name;
    float yaw;
    // Walls are centred at y 5 and 4 high, so they cover y 3 to 7. The clearance lines run at 8 -
    // 3 = 5 and meet them.
    std::string walls;
    bool placed;
    // With the spawn at (0, 8, 10) and BikeDistance 4, open ground gives x 0 + 4/4 = 1, y 8 - 1 =
    // 7, z 10 + 2 = 12. Turned by 90 degrees the same offsets become x 0 + 2 = 2 and z 10 - 1 = 9.
    // In the blocked row the left wall stands 3.4 away and still counts, so the left side is
    // searched further than the right.
    vec3 at;
  } cases[] = {
      {"open ground: a quarter of the distance to the right, 1 below and 2 ahead", 0, "", true, {1, 7, 12}},
      {"a wall within 1 on the right: to the left", 0, wall({0.8f, 5, 10}, {0.2f, 4, 6}), true, {-1, 7, 12}},
      {"a wall beyond 1 on the right does not count", 0, wall({1.5f, 5, 10}, {0.2f, 4, 6}), true, {1, 7, 12}},
      {"turned a quarter to the right: right is -z, ahead is +x", 90, "", true, {2, 7, 9}},
      {"turned, a wall on its right (-z): to its left (+z)", 90, wall({0, 5, 9.2f}, {6, 4, 0.2f}), true, {2, 7, 11}},
      {"both sides blocked: not placed", 0, wall({0.8f, 5, 10}, {0.2f, 4, 6}) + wall({-3.5f, 5, 10}, {0.2f, 4, 6}), false, {}},
      {"a trigger is no obstacle", 0,
       "  - {name: Zone, position: [0.8, 5, 10], scale: [0.2, 4, 6], components: [{type: BoxCollider, isTrigger: true}]}\n",
       true, {1, 7, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a fresh level, but the framework sets up only once per test. The pair runs in
    // this order so that one set-up is always left open for the framework's own tear-down at the
    // end.
    TearDown();
    SetUp();
    build({0, 8, 10}, c.yaw, c.walls);
    // Places and shows the bike, then runs the mount button's handlers, all before it returns, so
    // the checks need no frame in between.
    spawner->StartSpawn();
    EXPECT_EQ(bike->activeSelf(), c.placed);
    EXPECT_EQ(mountPresses, 1) << "the mount button's handlers run whether or not the bike found room";
    if (c.placed) {
      EXPECT_NEAR(glm::distance(bike->transform().position(), c.at), 0, 1e-4f) << bike->transform().position().x << " "
                                                                                << bike->transform().position().z;
      EXPECT_NEAR(bike->transform().eulerAngles().y, c.yaw, 1e-3f);
    }
    // The probe used to look for room is destroyed with a delay, so its absence can be checked
    // only after some frames.
    frames(2);
    EXPECT_EQ(GameObject::find("BikeSpawnProbe"), nullptr) << "the probe node is gone";
  }
}

TEST_F(BikeSpawnTest, WithoutAKeptBikeNothingIsPlacedAndNothingBreaks) {
  // Set before the level is built, because the controller chooses which bike to keep while it
  // starts. build() cannot be used here, as it insists on a kept bike.
  GameManager::Instance().CurrentBike = 4;  // the scene holds one bike: none matches
  lm = level({0, 8, 10}, 0, "      - {type: BikeSpawn, BikeDistance: 4, enterbtn: '@mount:Button'}\n", kBike);
  ASSERT_NE(lm, nullptr);
  EXPECT_FALSE(lm->CurrentBike);
  lm->getComponent<BikeSpawn>()->StartSpawn();
  frames(2);
  // The missing bike is reported in the log rather than by an exception, so a level without one
  // goes on running.
  EXPECT_TRUE(logs.contains("no bike was kept"));
}

class BikeDropTest : public BikeSpawnTest {
 protected:
  void SetUp() override {
    BikeSpawnTest::SetUp();
    // Open ground, yaw 0. The bike is still hidden after this, so each test decides when it is
    // shown and the mount begins.
    build({0, 8, 10}, 0, "");
    drop = bike->getComponent<BikeDrop>();
    rider = drop->BikeRider[0].get();
  }
  BikeDrop* drop = nullptr;
  GameObject* rider = nullptr;
};

TEST_F(BikeDropTest, ShowingTheBikeMountsAndGettingOffHidesItAFrameLater) {
  GameObject* cam = lm->CurrentBike->getComponent<BikeDrop>()->BikeCamera.get();
  GameObject* controls = drop->VehcileControls.get();
  GameObject* zone = drop->bikeenter.get();
  // The scene has no on-foot controls or HUD, so the test hands the controller its own. They start
  // active, which makes their hiding visible.
  GameObject* footControls = GameObject::create("FootControls");
  lm->fpsControls = footControls;
  GameObject* footHud = GameObject::create("FootHud");
  lm->fpsobj = footHud;
  // Showing the object is the trigger: the component's enable step turns on the camera, rider and
  // controls and turns off what belongs to the player on foot.
  bike->setActive(true);
  EXPECT_FALSE(footControls->activeSelf()) << "the on-foot controls would lie under the pedals";
  EXPECT_FALSE(footHud->activeSelf()) << "nor is the crosshair the rider's";
  EXPECT_TRUE(cam->activeSelf());
  EXPECT_TRUE(rider->activeSelf());
  EXPECT_TRUE(controls->activeSelf());
  EXPECT_FALSE(drop->opened) << "shown is not yet mounted: the mount request says so";

  // The mount request arrives as a message by name. It sets opened, and also temp, which holds off
  // further requests until waitTime has passed.
  bike->sendMessage("Act");
  EXPECT_TRUE(drop->opened);
  EXPECT_TRUE(drop->temp);
  // At 60 frames a second 70 frames are about 1.17 s, a little over the wait.
  frames(70);  // waitTime 1 s
  EXPECT_FALSE(drop->temp);

  // Works in two stages: the flags, camera, rider and controls change within this call, while the
  // bike and its mount zone are hidden by a later step.
  drop->BikeExitbtn();
  EXPECT_FALSE(drop->opened);
  EXPECT_FALSE(cam->activeSelf());
  EXPECT_FALSE(rider->activeSelf());
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_TRUE(bike->activeSelf()) << "the bike itself goes a frame later";
  frames(2);
  EXPECT_FALSE(bike->activeSelf());
  EXPECT_FALSE(zone->activeSelf());
}

TEST_F(BikeDropTest, ASecondMountRequestIsIgnoredUntilTheFirstHasSettled) {
  bike->setActive(true);
  bike->sendMessage("Act");
  // With opened cleared by hand, only temp can stop the next request, so the check shows that temp
  // alone is enough.
  drop->opened = false;  // as if something let go of the bike mid-mount
  bike->sendMessage("Act");
  EXPECT_FALSE(drop->opened) << "temp holds off the second request";
  // Lets the first request's wait run out. temp then drops and the same message mounts again.
  frames(70);
  bike->sendMessage("Act");
  EXPECT_TRUE(drop->opened);
  EXPECT_TRUE(drop->temp);
  // The reverse of the earlier case: with temp cleared by hand, opened alone has to make the
  // request harmless.
  drop->temp = false;
  bike->sendMessage("Act");
  EXPECT_TRUE(drop->opened) << "mounted: a request changes nothing";
}

TEST_F(BikeDropTest, GettingOffThenARequestAtOnceMountsAgainAndTheBikeStays) {
  bike->setActive(true);
  bike->sendMessage("Act");
  frames(70);
  drop->BikeExitbtn();
  // Sent with no frame in between, so the delayed hiding from the dismount is still pending. That
  // step has to look at the state again when it runs, or it would hide a bike that has a rider.
  bike->sendMessage("Act");
  EXPECT_TRUE(drop->opened) << "the dismount cleared the flags";
  frames(3);
  EXPECT_TRUE(bike->activeSelf()) << "the dismount's last step does not hide the bike just mounted";
  // The dismount had hidden the rider at once, so the new mount must have shown it again.
  EXPECT_TRUE(rider->activeSelf());
}

TEST_F(BikeDropTest, GetOutLeavesTheFlagsAsTheyAre) {
  bike->setActive(true);
  bike->sendMessage("Act");
  // Hides the bike as the dismount button does, but does not reset opened or temp. Code that
  // relies on those flags after this call still sees a mounted bike.
  drop->GetOut();
  frames(2);
  EXPECT_FALSE(bike->activeSelf());
  EXPECT_TRUE(drop->opened);
  EXPECT_TRUE(drop->temp);
}

TEST_F(BikeDropTest, TheDismountButtonGetsThePlayerOffTheKeptBike) {
  lm->getComponent<BikeSpawn>()->StartSpawn();
  bike->sendMessage("Act");
  // Copied before the dismount, since the check is that getting off this way does not switch the
  // player's mode.
  const PlayerType mode = lm->playerType;
  GameObject* button = GameObject::create("DismountButton");
  // The new button is given no reference to any bike, so Bikeexit has to reach it through the
  // level controller's kept one.
  button->addComponent<SetBike>()->Bikeexit();
  EXPECT_FALSE(drop->opened);
  frames(2);
  EXPECT_FALSE(bike->activeSelf());
  EXPECT_EQ(lm->playerType, mode) << "the mode stays as it was";
}

TEST_F(BikeDropTest, TheMountButtonShowsForABikeInItsVolumeAndSendsItTheMountRequest) {
  GameObject* player = GameObject::create("Player");
  // Far from the bike, so nothing overlaps yet. With size 3, 2, 3 the volume covers x 28.5 to 31.5
  // and y -0.1 to 1.9.
  player->transform().setPosition({30, 0.9f, 0});
  player->addComponent<BoxCollider>()->isTrigger = true;
  player->getComponent<BoxCollider>()->size = {3, 2, 3};
  GameObject* mountButton = GameObject::create("MountBtn");
  mountButton->setActive(false);
  auto* enter = player->addComponent<BikeEnter>();
  enter->BikeEnterBtn = mountButton;
  EXPECT_EQ(enter->Vehicle.get(), &bike->transform()) << "the kept bike, until one rolls in";

  bike->transform().setPosition({30, 0, 0});
  bike->setActive(true);  // shown: mounting starts (camera, rider and controls on)
  auto* body = bike->addComponent<Rigidbody>();
  // Trigger contacts need a rigidbody on one of the two sides. It is kinematic so that gravity
  // does not pull the bike out of the volume during the steps.
  body->setKinematic(true);
  // Physics steps, not frames, find the overlap and tell BikeEnter about it.
  steps(3);
  EXPECT_TRUE(mountButton->activeSelf());
  EXPECT_EQ(enter->Vehicle.get(), &bike->transform());

  // Set by hand so that its change to false can be seen when the mount goes through.
  lm->isRFPS = true;
  enter->CarEnter();
  // Three frames are 0.05 s, short of the wait; the five more below make about 0.13 s, just past
  // it.
  frames(3);
  EXPECT_FALSE(drop->opened) << "the request waits 0.1 s";
  frames(5);
  EXPECT_TRUE(drop->opened);
  EXPECT_FALSE(lm->isRFPS);
  EXPECT_FALSE(mountButton->activeSelf());

  // The mount has already hidden the button. It is shown again so that the hiding seen below can
  // only come from the bike leaving the volume.
  mountButton->setActive(true);
  bike->transform().setPosition({60, 0, 0});
  steps(3);
  EXPECT_FALSE(mountButton->activeSelf());
  EXPECT_FALSE(enter->Vehicle);
}

TEST_F(BikeDropTest, ModelPickersShowTheChosenBikeFromOneAndTheChosenCarFromZero) {
  const struct {
    // Bikes are numbered from 1 and cars from 0, so the pair 1 and 0 picks the first entry of both
    // lists. Mixing the two up shows a neighbour or runs off the end.
    int bike, car;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bike);
    GameManager::Instance().CurrentBike = c.bike;
    GameManager::Instance().CurrentCar = c.car;
    GameObject* root = GameObject::create("Models");
    // Inactive while the lists are filled, because the managers choose when they are enabled. On
    // an active object they would run at once with empty lists.
    root->setActive(false);
    auto* bikes = root->addComponent<BikeManager>();
    auto* cars = root->addComponent<CarManager>();
    for (int i = 0; i < 3; ++i) {
      GameObject* b = GameObject::create("b" + std::to_string(i), &root->transform());
      b->setActive(false);
      bikes->bikes.push_back(b);
      GameObject* k = GameObject::create("c" + std::to_string(i), &root->transform());
      k->setActive(false);
      cars->cars.push_back(k);
    }
    // Both managers pick now: each shows the entry for its number and leaves the others hidden.
    root->setActive(true);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(bikes->bikes[static_cast<std::size_t>(i)]->activeSelf(), i == c.bike - 1);
      EXPECT_EQ(cars->cars[static_cast<std::size_t>(i)]->activeSelf(), i == c.car);
    }
    destroy(root);
    frames(1);
  }
  // Number 9 means entry 9 - 1 = 8, which the empty list lacks. The root is active this time, so
  // the manager runs as soon as it is added and logs the bad choice.
  GameManager::Instance().CurrentBike = 9;
  GameObject* root = GameObject::create("Models");
  root->addComponent<BikeManager>();
  EXPECT_TRUE(logs.contains("picks bikes entry 8"));
}

}  // namespace

namespace {

// The level controller's switches through the bike and back: the bike is brought to where the
// player stood, mounted, and left where the rider got off; the next rig comes on there.
TEST_F(BikeSpawnTest, FootToBikeToFootToCarCarriesThePlayerAlong) {
  // Built directly because this test needs solid ground, a mount trigger and a spawn at height 1.
  // The ground is 1 thick and centred at y -0.5, so its top lies at 0.
  lm = level({0, 1, 0}, 0,
             "      - {type: BikeSpawn, BikeDistance: 4, enterbtn: '@mount:Button'}\n",
             std::string(kBike) +
                 "  - {name: Ground, position: [0, -0.5, 0], scale: [200, 1, 200], components: [{type: BoxCollider}]}\n"
                 "  - name: MountTrigger\n"
                 "    id: mounttrigger\n"
                 "    components: [{type: BikeEnter, BikeEnterBtn: '@mountzone'}]\n");
  ASSERT_NE(lm, nullptr);
  bike = lm->CurrentBike.get();
  ASSERT_NE(bike, nullptr);
  // Wire what a gameplay scene wires: the on-foot body and the mount button's handler.
  auto* mountButton = GameObject::find("/MountButton")->getComponent<ui::Button>();
  auto* trigger = GameObject::find("/MountTrigger")->getComponent<BikeEnter>();
  // Closes the loop: StartSpawn runs the button's handlers, this one calls CarEnter, and that
  // sends the mount request to the kept bike.
  mountButton->onClick.addListener([trigger] { trigger->CarEnter(); });
  // The spawn point takes its height from here for each mode. The bike is placed 1 below the spawn
  // point, so Bike = 1 puts it at 1 - 1 = 0, on the ground.
  lm->groundHeights = GroundHeights{.Car = 0, .Bike = 1, .RFPS = 0};
  lm->playerType = PlayerType::RFPS;
  GameObject* body = GameObject::create("OnFoot");
  // The same object serves as the on-foot player and as the current player, the one whose place
  // the switch reads.
  lm->_fPSPlayer = body;
  lm->PlayerMain = body;
  body->transform().setPosition({5, 0, 5});
  // A yaw of 90 degrees faces +x. The spawn point takes over the direction as well as the place,
  // and the bike's offsets follow from it.
  body->transform().setRotation(math::angleAxis(90, math::kUp));
  auto* drop = bike->getComponent<BikeDrop>();
  Transform& spawn = *lm->level()->SpawnPoint;

  // The spawn point moves within this call, while the switch itself waits for the fade. Whatever
  // the player does during the fade no longer changes where the bike appears.
  lm->MakeMeABike();
  EXPECT_EQ(spawn.position(), vec3(5, 1, 5)) << "the spawn point comes to where the player stood, at the bike's height";
  frames(12);  // the fade's 0.1 s, then the switch
  EXPECT_TRUE(bike->activeSelf());
  // Facing +x: right is -z, ahead +x; a quarter of 4 aside, 1 below the spawn point, 2 ahead.
  EXPECT_NEAR(glm::distance(bike->transform().position(), vec3(7, 0, 4)), 0, 0.05f);
  // The mount request sent by the handler waits 0.1 s; ten frames are about 0.17 s.
  frames(10);
  EXPECT_TRUE(drop->opened) << "mounted at once through the mount button's handler";
  EXPECT_FALSE(lm->isRFPS);
  EXPECT_TRUE(drop->BikeCamera->activeSelf());

  // Moves the bike as a ride would, so that the place of getting off differs from the place of
  // getting on.
  bike->transform().setPosition({20, 0, -3});
  // Dismounts and moves the spawn point at once, while the bike still shows. The on-foot body is
  // set down there only after the fade.
  lm->MakeMeAShooter();
  EXPECT_FALSE(drop->opened);
  EXPECT_EQ(spawn.position(), vec3(20, 0, -3)) << "where the rider got off, at the on-foot height";
  frames(2);
  EXPECT_FALSE(bike->activeSelf());
  frames(10);
  EXPECT_EQ(body->transform().position(), vec3(20, 0, -3));
  EXPECT_TRUE(lm->isRFPS);
  frames(70);

  // Moves the walker away from the hidden bike. The car must appear here, which shows that the
  // spawn point follows the current player and not the last vehicle.
  body->transform().setPosition({-8, 0, 2});
  lm->MakeMeACar();
  frames(12);
  EXPECT_EQ(lm->playerType, PlayerType::Car);
  EXPECT_TRUE(lm->cars[0]->activeSelf());
  EXPECT_EQ(lm->cars[0]->transform().position(), vec3(-8, 0, 2));
  EXPECT_FALSE(bike->activeSelf()) << "the bike stays where it was left, hidden";
}

}  // namespace
