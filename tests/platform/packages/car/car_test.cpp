#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/event_system.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_camera.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_engine_sound.h"
#include "platform/packages/car/car_stats.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/physics/physics_world.h"
#include "platform/packages/roads/road_piece.h"
#include "tests/platform/packages/roads/town_fixture.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;
using namespace platform::car;

namespace {

// Height of the centre of mass above the ground (the car object's origin): higher than a real
// sedan's, so that staying upright over kerbs and in a drift is the roll control's doing.
constexpr float kCentreOfMass = 0.8f;

class CarTest : public precinct_test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    car::registerModule();
    engine->addSystem(&cars, CarSystem::kOrder);
    engine->addSystem(&input, InputSystem::kOrder);
  }
  void TearDown() override {
    Input::reset();
    PhysicsTest::TearDown();
  }

  // A car like the shop's: a body box and four wheel nodes round the origin (the centre of mass).
  CarController* makeCar(const char* id, vec3 position, float yawDegrees = 0, bool ai = false) {
    GameObject* go = GameObject::create(std::string("Car ") + id);
    go->setActive(false);
    go->transform().setPosition(position);
    go->transform().setRotation(math::angleAxis(yawDegrees, math::kUp));
    go->addComponent<Rigidbody>();
    GameObject* body = GameObject::create("Body", &go->transform());
    body->transform().setLocalPosition({0, 0.75f - kCentreOfMass, 0});
    body->addComponent<BoxCollider>()->size = {1.7f, 0.7f, 4.0f};
    const float y = 0.35f - kCentreOfMass;
    const vec3 wheels[] = {{-0.8f, y, 1.25f}, {0.8f, y, 1.25f}, {-0.8f, y, -1.25f}, {0.8f, y, -1.25f}};
    for (int i = 0; i < 4; ++i)
      GameObject::create("Wheel" + std::to_string(i), &go->transform())->transform().setLocalPosition(wheels[i]);
    auto* c = go->addComponent<CarController>();
    c->car = id;
    c->readInput = false;
    if (ai) go->addComponent<CarAIDriver>();
    go->setActive(true);
    return c;
  }
  static CarCommand floorIt() {
    CarCommand c;
    c.throttle = 1;
    return c;
  }
  static float upness(CarController* c) { return (c->transform().rotation() * math::kUp).y; }
  static void launch(CarController* c, float kmh) {
    c->getComponent<Rigidbody>()->setVelocity(c->transform().forward() * (kmh / 3.6f));
  }
  GameObject* node(vec3 p) {
    GameObject* n = GameObject::create("Node");
    n->transform().setPosition(p);
    return n;
  }

  void town() {
    ground(400);
    precinct_test::placeTown();
  }
  static float offTown(vec3 p) { return precinct_test::offTown(p); }

  CarSystem cars;
  InputSystem input;
};

// The raw mode is the bare raycast vehicle: given the same chassis, wheels, tuning and commands,
// our car and a btRaycastVehicle built by hand in the same world drop onto their springs and
// drive the same weaving line.
TEST_F(CarTest, ARawCarDrivesExactlyAsTheBareRaycastVehicle) {
  ground(400);
  const vec3 wheelAt[] = {{0.85f, -0.2f, 1.35f}, {-0.85f, -0.2f, 1.35f}, {0.85f, -0.2f, -1.35f}, {-0.85f, -0.2f, -1.35f}};
  const float rest = 0.3f, radius = 0.38f;
  GameObject* go = GameObject::create("Raw Car");
  go->setActive(false);
  go->transform().setPosition({-5, 1, 0});
  auto* rb = go->addComponent<Rigidbody>();
  rb->mass = 1000;
  go->addComponent<BoxCollider>()->size = {1.8f, 0.8f, 4.2f};
  for (int i = 0; i < 4; ++i)  // the wheel nodes sit a rest length below their mounts
    GameObject::create("Wheel" + std::to_string(i), &go->transform())->transform().setLocalPosition(wheelAt[i] - vec3(0, rest, 0));
  auto* car = go->addComponent<CarController>();
  car->readInput = false;
  car->raw = true;
  car->wheelRadius = radius;
  car->suspensionRestLength = rest;
  car->suspensionStiffness = 40;
  car->suspensionTravel = 0.25f;
  car->suspensionCompression = 0.83f;
  car->suspensionRelaxation = 0.88f;
  car->maxSuspensionForce = 12000;
  car->grip = 10.5f;
  go->setActive(true);

  btDiscreteDynamicsWorld& world = PhysicsWorld::current().bullet();
  btBoxShape shape({0.9f, 0.4f, 2.1f});
  btVector3 inertia;
  shape.calculateLocalInertia(1000, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(1000, nullptr, &shape, inertia);
  info.m_startWorldTransform.setOrigin({5, 1, 0});
  btRigidBody chassis(info);
  chassis.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = 40;
  tuning.m_suspensionCompression = 0.83f;
  tuning.m_suspensionDamping = 0.88f;
  tuning.m_maxSuspensionTravelCm = 25;
  tuning.m_frictionSlip = 10.5f;
  tuning.m_maxSuspensionForce = 12000;
  // Bullet's default raycaster, except that it stands on any solid object: our static colliders
  // are plain collision objects, which btDefaultVehicleRaycaster skips.
  struct AnyGround final : btVehicleRaycaster {
    explicit AnyGround(btCollisionWorld& w) : world(w) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world.rayTest(from, to, cb);
      if (!cb.hasHit() || !cb.m_collisionObject->hasContactResponse()) return nullptr;
      result.m_hitPointInWorld = cb.m_hitPointWorld;
      result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
      result.m_distFraction = cb.m_closestHitFraction;
      return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
    btCollisionWorld& world;
  } raycaster(world);
  btRaycastVehicle bare(tuning, &chassis, &raycaster);
  bare.setCoordinateSystem(0, 1, 2);
  for (int i = 0; i < 4; ++i)
    bare.addWheel({wheelAt[i].x, wheelAt[i].y, wheelAt[i].z}, {0, -1, 0}, {-1, 0, 0}, rest, radius, tuning, i < 2).m_rollInfluence = 0.1f;
  world.addAction(&bare);

  float worstY = 0, worstXZ = 0;
  for (int step = 0; step < 200; ++step) {
    float steering = 0.1f * std::cos(2 * 3.14159265f * static_cast<float>(step) * 0.02f / 3);
    RawCarCommand c;
    c.engineForce = 1500;
    c.steering = steering;
    car->driveRaw(c);
    for (int i = 0; i < 2; ++i) bare.setSteeringValue(steering, i);
    for (int i = 2; i < 4; ++i) bare.applyEngineForce(1500, i);
    steps(1);
    vec3 ours = rb->position() - vec3(-5, 0, 0);
    btVector3 b = chassis.getWorldTransform().getOrigin() - btVector3(5, 0, 0);
    worstY = std::max(worstY, std::abs(ours.y - b.y()));
    worstXZ = std::max(worstXZ, std::hypot(ours.x - b.x(), ours.z - b.z()));
  }
  world.removeAction(&bare);
  world.removeRigidBody(&chassis);
  float bareSpeed = bare.getCurrentSpeedKmHour();
  EXPECT_GT(bareSpeed, 20) << "the bare car drove off";
  EXPECT_NEAR(car->speed(), bareSpeed, bareSpeed * 0.02f);
  EXPECT_EQ(car->wheelsOnGround(), 4);
  EXPECT_LT(worstY, 0.01f) << "on the springs";
  // Our car steps its vehicle just before the world's step, Bullet runs its action just after: a
  // step (about 0.2 m at this speed) apart at most.
  EXPECT_LT(worstXZ, 0.3f) << "along the road";
}

TEST_F(CarTest, EachShopCarReachesOneHundredInItsTimeAndTopsOutAtItsTopSpeed) {
  ground(600);
  std::vector<CarController*> list;
  float x = -100;
  for (const CarStats& s : carSpecs()) {
    list.push_back(makeCar(s.id, {x, 0.2f, -250}));
    x += 50;
  }
  steps(25);  // settle on the springs
  for (CarController* c : list) c->drive(floorIt());
  std::vector<float> reached(list.size(), -1);
  for (int step = 1; step <= 400; ++step) {
    steps(1);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (reached[i] < 0 && list[i]->speed() >= 100) reached[i] = static_cast<float>(step) * 0.02f;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CarStats& s = carSpecs()[i];
    EXPECT_NEAR(reached[i], s.zeroTo100, s.zeroTo100 * 0.15f) << s.name << " 0–100 km/h";
    EXPECT_EQ(list[i]->getComponent<Rigidbody>()->mass, s.mass) << s.name;
  }
  // Top speed: from just under it, flat out for three seconds (back to the start line first).
  for (std::size_t i = 0; i < list.size(); ++i) {
    Rigidbody* rb = list[i]->getComponent<Rigidbody>();
    rb->movePosition({rb->position().x, rb->position().y, -250});
    launch(list[i], carSpecs()[i].topSpeedKmh * 0.92f);
  }
  for (int step = 0; step < 150; ++step) {
    steps(1);
    for (std::size_t i = 0; i < list.size(); ++i)
      ASSERT_LT(list[i]->speed(), carSpecs()[i].topSpeedKmh * 1.05f) << carSpecs()[i].name << " overshoots";
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_NEAR(list[i]->speed(), carSpecs()[i].topSpeedKmh, carSpecs()[i].topSpeedKmh * 0.05f) << carSpecs()[i].name;
}

TEST_F(CarTest, TheControlsDriveAndSteerTheCarAndADisabledCarCoastsToAStop) {
  ground(400);
  CarController* c = makeCar("car_2", {0, 0.2f, 0});
  c->readInput = true;
  GameObject* shown = GameObject::create("CarControls");
  c->controls = shown;
  steps(20);
  Input::setButton("Accelerate", true, InputSource::Scenario);
  Input::setButton("Steer Right", true, InputSource::Scenario);
  steps(100);
  EXPECT_GT(c->speed(), 30) << "the accelerate control pulls";
  EXPECT_GT(c->transform().position().x, 1) << "steering right turns towards +x";
  EXPECT_GT(c->steer(), 0.9f);
  EXPECT_GT(c->gear(), 0);
  Input::setButton("Steer Right", false, InputSource::Scenario);
  shown->setActive(false);
  steps(5);
  EXPECT_EQ(c->throttle(), 0) << "with its controls hidden the car ignores the keys";
  shown->setActive(true);
  steps(5);
  EXPECT_GT(c->throttle(), 0.9f);
  c->setEnabled(false);
  steps(300);  // from about 50 km/h at 3 m/s²: under five seconds
  EXPECT_NEAR(c->speed(), 0, 0.5f) << "disabled: the accelerator is ignored and the car rolls to a halt";
  EXPECT_EQ(c->wheelsOnGround(), 4) << "on its wheels, not dropped onto its belly";
  Input::setButton("Accelerate", false, InputSource::Scenario);
}

TEST_F(CarTest, TheHandBrakeSwingsTheTailRoundKeepingSpeedAndTheCarUpright) {
  ground(400);
  CarController* grip = makeCar("car_3", {-20, 0.2f, 0});
  CarController* drift = makeCar("car_3", {20, 0.2f, 0});
  steps(20);
  launch(grip, 80);
  launch(drift, 80);
  CarCommand turn;
  turn.steer = 1;
  turn.throttle = 0.3f;
  grip->drive(turn);
  turn.handbrake = true;
  drift->drive(turn);
  float lowestUp = 1, maxGripYaw = 0, maxDriftYaw = 0;
  for (int i = 0; i < 40; ++i) {
    steps(1);
    lowestUp = std::min({lowestUp, upness(grip), upness(drift)});
    maxGripYaw = std::max(maxGripYaw, grip->yawRate());
    maxDriftYaw = std::max(maxDriftYaw, drift->yawRate());
  }
  EXPECT_GT(maxDriftYaw, maxGripYaw * 1.3f) << "the rear lets go and the car rotates faster";
  EXPECT_GT(glm::length(drift->getComponent<Rigidbody>()->velocity()) * 3.6f, 80 * 0.7f) << "a drift, not a stop";
  EXPECT_GT(drift->speed(), 0) << "still going nose first";
  EXPECT_GT(lowestUp, 0.8f) << "neither car rolls over";
  EXPECT_TRUE(drift->handbrake());
}

TEST_F(CarTest, KerbsAtSpeedDoNotRollTheCar) {
  ground(400);
  // A 15 cm kerb crossed at 30° and 70 km/h, then run along with one side's wheels on it.
  GameObject* kerb = box("Kerb", {0, 0.075f, 40}, {0.4f, 0.15f, 80});
  kerb->transform().setRotation(math::angleAxis(-30, math::kUp));
  box("KerbAlong", {-12, 0.075f, 40}, {0.4f, 0.15f, 80});
  CarController* across = makeCar("car_4", {6, 0.2f, 0});
  CarController* along = makeCar("car_4", {-12.8f, 0.2f, 0});
  steps(20);
  launch(across, 70);
  launch(along, 70);
  across->drive(floorIt());
  along->drive(floorIt());
  float lowestUp = 1;
  for (int i = 0; i < 150; ++i) {
    steps(1);
    lowestUp = std::min({lowestUp, upness(across), upness(along)});
  }
  EXPECT_GT(lowestUp, 0.9f);
  EXPECT_GT(across->speed(), 60);
}

TEST_F(CarTest, AKinematicCarIsLeftWhereTheGamePutItAndDrivesOnWhenReleased) {
  ground(200);
  CarController* c = makeCar("car_2", {0, 0.2f, 0});
  Rigidbody* rb = c->getComponent<Rigidbody>();
  steps(20);
  rb->setKinematic(true);
  c->setEnabled(false);
  c->drive(floorIt());
  vec3 held = c->transform().position();
  steps(50);
  EXPECT_EQ(c->transform().position(), held) << "a kinematic car does not move on its own";
  EXPECT_EQ(c->speed(), 0);
  rb->setKinematic(false);
  c->setEnabled(true);
  c->drive(floorIt());
  steps(100);
  EXPECT_GT(c->speed(), 20) << "released, the same vehicle drives on";
  EXPECT_EQ(c->wheelsOnGround(), 4);
}

TEST_F(CarTest, ACarOnItsRoofRightsItselfWithinAFewSeconds) {
  ground(100);
  CarController* c = makeCar("car_1", {0, 2, 0});
  c->getComponent<Rigidbody>()->moveRotation(math::angleAxis(180, math::kForward));
  steps(40);
  EXPECT_LT(upness(c), -0.5f) << "it landed on its roof";
  steps(150);
  EXPECT_GT(upness(c), 0.95f);
  EXPECT_EQ(c->wheelsOnGround(), 4);
}

TEST_F(CarTest, TheAIDriverLapsALoopRouteInOrderAndStopsAtTheEndOfAOnceRoute) {
  ground(400);
  CarController* lapper = makeCar("car_2", {0, 0.2f, 0}, 0, true);
  CarAIDriver* ai = lapper->getComponent<CarAIDriver>();
  ai->cruiseSpeed = 55;
  ai->setRoute({&node({0, 0, 25})->transform(), &node({25, 0, 25})->transform(), &node({25, 0, 0})->transform(),
                &node({0, 0, 0})->transform()},
               true);
  CarController* once = makeCar("car_2", {100, 0.2f, 0}, 0, true);
  CarAIDriver* onceAi = once->getComponent<CarAIDriver>();
  onceAi->setRoute({&node({100, 0, 30})->transform(), &node({120, 0, 50})->transform()}, false);
  std::vector<int> order;
  for (int i = 0; i < 800 && ai->laps() < 1; ++i) {
    steps(1);
    if (order.empty() || order.back() != ai->currentNode()) order.push_back(ai->currentNode());
  }
  EXPECT_EQ(ai->laps(), 1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0})) << "every node, in order";
  steps(150);
  EXPECT_TRUE(onceAi->finished());
  EXPECT_LT(std::abs(once->speed()), 1);
  vec3 end = once->transform().position();
  EXPECT_LT(glm::length(vec3(end.x - 120, 0, end.z - 50)), 8) << "it stopped at its last node";
}

TEST_F(CarTest, TheAIDriverChasesATargetRoundWhatIsInTheWayAndPullsUpNearIt) {
  ground(300);
  // A heavy loose block: a touch would shift it.
  GameObject* block = box("Block", {0, 1, 25}, {3, 2, 1});
  block->addComponent<Rigidbody>()->mass = 3000;
  CarController* c = makeCar("car_3", {0, 0.2f, 0}, 0, true);
  CarAIDriver* ai = c->getComponent<CarAIDriver>();
  ai->cruiseSpeed = 50;
  ai->setTarget(&node({0, 0, 60})->transform());
  steps(10);
  vec3 blockAt = block->transform().position();
  steps(390);
  EXPECT_LT(glm::length(block->transform().position() - blockAt), 0.01f) << "it swerved round the block";
  vec3 p = c->transform().position();
  EXPECT_LT(glm::length(vec3(p.x, 0, p.z - 60)), ai->chaseStopDistance + 4);
  EXPECT_LT(std::abs(c->speed()), 2);
}

TEST_F(CarTest, TheAIDriverBacksOutWhenItIsPushingIntoAWall) {
  ground(200);
  box("Wall", {0, 1.5f, 4}, {10, 3, 1});
  CarController* c = makeCar("car_1", {0, 0.2f, 0}, 0, true);
  CarAIDriver* ai = c->getComponent<CarAIDriver>();
  ai->setRoute({&node({0, 0, 40})->transform()}, false);
  bool reversed = false;
  for (int i = 0; i < 250 && !reversed; ++i) {
    steps(1);
    reversed = ai->reversing() && c->speed() < -1;
  }
  EXPECT_TRUE(reversed);
}

// By road: east along the bottom road in its lane, left at the far corner and up to the
// destination on the east road, slowing for the corner and stopping there.
TEST_F(CarTest, ByRoadTheAIDriverKeepsItsLaneSlowsForTheCornerAndStopsAtItsDestination) {
  town();
  CarController* c = makeCar("car_2", {6, 0.2f, -2}, 90, true);  // on the eastbound lane, facing east
  CarAIDriver* ai = c->getComponent<CarAIDriver>();
  ai->cruiseSpeed = 60;
  ai->cornerSpeed = 22;
  ai->driveTo(&node({57, 0, 20})->transform());
  float worstStraight = 0, topStraight = 0, slowestCorner = 1e9f;
  bool touched = false;
  for (int i = 0; i < 600 && !ai->finished(); ++i) {
    steps(1);
    vec3 p = c->transform().position();
    if (p.x > 10 && p.x < 46) {  // the straight before the corner: in its lane, 2 m right of the centre line
      worstStraight = std::max(worstStraight, std::abs(p.z + 2));
      topStraight = std::max(topStraight, c->speed());
    }
    if (glm::length(vec3(p.x - 56, 0, p.z)) < 4) slowestCorner = std::min(slowestCorner, c->speed());
    for (Collider* hit : Physics::overlapSphere(p + vec3(0, 1, 0), 1.2f))
      touched = touched || hit->gameObject().name().starts_with("Block");
  }
  EXPECT_TRUE(ai->finished());
  steps(100);
  vec3 end = c->transform().position();
  EXPECT_LT(worstStraight, 0.8f) << "lane keeping on the straight";
  EXPECT_GT(topStraight, 40) << "it got going on the straight";
  EXPECT_LT(slowestCorner, ai->cornerSpeed + 8) << "it slowed for the corner";
  EXPECT_FALSE(touched) << "it never cut a block";
  EXPECT_NEAR(end.x, 58, 1.2f) << "in the northbound lane, 2 m right of the east road's centre";
  EXPECT_NEAR(end.z, 20, 4);
  EXPECT_LT(std::abs(c->speed()), 1);
}

// A fast car behind a slow one in the same lane drops back to its speed and keeps its distance.
TEST_F(CarTest, ByRoadTheAIDriverKeepsItsDistanceBehindASlowerCarInItsLane) {
  ground(600);
  for (int i = 0; i < 12; ++i) {
    GameObject* go = GameObject::create("Road");
    go->transform().setPosition({0, 0, 20.0f * static_cast<float>(i)});
    go->addComponent<roads::RoadPiece>();
  }
  CarController* slow = makeCar("car_1", {2, 0.2f, 30}, 0, true);
  CarController* fast = makeCar("car_4", {2, 0.2f, 5}, 0, true);
  slow->getComponent<CarAIDriver>()->cruiseSpeed = 30;
  slow->getComponent<CarAIDriver>()->driveTo(&node({2, 0, 225})->transform());
  CarAIDriver* follower = fast->getComponent<CarAIDriver>();
  follower->cruiseSpeed = 80;
  follower->driveTo(&node({2, 0, 225})->transform());
  float closest = 1e9f;
  for (int i = 0; i < 450; ++i) {
    steps(1);
    closest = std::min(closest, slow->transform().position().z - fast->transform().position().z);
  }
  EXPECT_GT(closest, 7) << "never on its bumper (the cars are 4 m long)";
  EXPECT_NEAR(fast->speed(), slow->speed(), 6) << "it settled at the speed of the car ahead";
  EXPECT_LT(slow->transform().position().z - fast->transform().position().z, follower->followGap + follower->followTime * 30 / 3.6f + 6);
  EXPECT_GT(slow->speed(), 24);
}

// Ambient traffic: a wandering car turns at junctions, keeps to the streets and out of the dead
// end north of the middle junction.
TEST_F(CarTest, ByRoadACarWandersTheStreetsJunctionAfterJunction) {
  town();
  GameObject* stub = GameObject::create("Road");
  stub->transform().setPosition({28, 0, 42});
  stub->addComponent<roads::RoadPiece>();
  CarController* wanderer = makeCar("car_1", {6, 0.2f, -2}, 90, true);
  CarAIDriver* ambient = wanderer->getComponent<CarAIDriver>();
  ambient->cruiseSpeed = 45;
  ambient->wander();
  float worstOff = 0, northmost = 0;
  for (int i = 0; i < 1250; ++i) {
    steps(1);
    worstOff = std::max(worstOff, offTown(wanderer->transform().position()));
    northmost = std::max(northmost, wanderer->transform().position().z);
  }
  EXPECT_LT(worstOff, 4.0f) << "on the roads (they are 8 m wide)";
  EXPECT_LT(northmost, 33) << "it kept out of the dead end";
  EXPECT_GE(ambient->pilot().lanesPassed(), 12) << "it kept going, junction after junction";
  EXPECT_GT(wanderer->speed(), 5);
}

// Six cars wandering the little town at once: they queue at the junctions and take turns, none
// behind another claims the junction the other waits at, and one wedged for a while gives up the
// junction it holds, so nobody stands for more than a few seconds.
TEST_F(CarTest, ByRoadWanderingCarsTakeTurnsAtTheJunctionsAndNeverLockUp) {
  town();
  struct Start {
    vec3 at;
    float yaw;
  };
  const Start starts[] = {{{6, 0.2f, -2}, 90},  {{50, 0.2f, 2}, -90},  {{2, 0.2f, 8}, 0},
                          {{54, 0.2f, 20}, 180}, {{22, 0.2f, 26}, 90}, {{34, 0.2f, 30}, -90}};
  std::vector<CarController*> list;
  for (const Start& s : starts) {
    CarController* c = makeCar("car_1", s.at, s.yaw, true);
    CarAIDriver* ai = c->getComponent<CarAIDriver>();
    ai->cruiseSpeed = 40;
    ai->wander();
    list.push_back(c);
  }
  std::vector<int> stoodFor(list.size(), 0), longest(list.size(), 0);
  for (int i = 0; i < 9000; ++i) {  // three minutes of driving
    steps(1);
    for (std::size_t k = 0; k < list.size(); ++k) {
      stoodFor[k] = std::abs(list[k]->speed()) < 2 ? stoodFor[k] + 1 : 0;
      longest[k] = std::max(longest[k], stoodFor[k]);
    }
  }
  for (std::size_t k = 0; k < list.size(); ++k) {
    EXPECT_LT(longest[k], 400) << "car " << k << " stood still for " << longest[k] / 50.0f << " s";
    EXPECT_GE(list[k]->getComponent<CarAIDriver>()->pilot().lanesPassed(), 60) << "car " << k;
  }
}

// A chase by road goes round the block to a target behind a building; a car fleeing by road
// from a pursuer's spot ends up farther from it.
TEST_F(CarTest, ByRoadAChaserGoesRoundTheBlockToItsTargetAndAFleeingCarGetsAway) {
  town();
  CarController* chaser = makeCar("car_3", {2, 0.2f, 20}, 0, true);  // across the west block from the target
  CarAIDriver* hunter = chaser->getComponent<CarAIDriver>();
  hunter->cruiseSpeed = 45;
  hunter->useRoads = true;
  hunter->setTarget(&node({30, 0, 8})->transform());
  CarController* runner = makeCar("car_2", {54, 0.2f, 6}, 180, true);  // on the east road, heading south
  GameObject* pursuer = node({56, 0, 20});
  runner->getComponent<CarAIDriver>()->flee(&pursuer->transform());
  bool reached = false;
  float fled = 0;
  for (int i = 0; i < 500; ++i) {
    steps(1);
    vec3 p = chaser->transform().position();
    reached = reached || glm::length(vec3(p.x - 30, 0, p.z - 8)) < hunter->chaseStopDistance + 3;
    fled = std::max(fled, glm::length(runner->transform().position() - pursuer->transform().position()));
  }
  EXPECT_TRUE(reached);
  EXPECT_LT(std::abs(chaser->speed()), 3) << "pulled up by the target";
  EXPECT_GT(fled, 50) << "away along the bottom road, not back past the pursuer";
  EXPECT_LT(offTown(runner->transform().position()), 4.5f);
}

TEST_F(CarTest, TheChaseCameraFollowsAndNeverEndsInsideAWall) {
  ground(200);
  CarController* c = makeCar("car_1", {0, 0.2f, 0});
  GameObject* cam = GameObject::create("Camera");
  auto* follow = cam->addComponent<CarCamera>();
  follow->setTarget(&c->transform());
  steps(30);
  vec3 open = cam->transform().position();
  EXPECT_NEAR(open.z, -follow->distance, 0.5f) << "behind the car";
  EXPECT_GT(open.y, 1.5f);
  EXPECT_GT(glm::dot(cam->transform().forward(), math::kForward), 0.8f) << "looking at the car";
  // A wall just behind the car, where the camera wants to be.
  GameObject* wall = box("Wall", {0, 2, -5}, {12, 6, 2});
  for (int i = 0; i < 30; ++i) {
    frames(1);
    vec3 p = cam->transform().position();
    EXPECT_GT(p.z, -4 + follow->collisionRadius * 0.5f) << "frame " << i;
    for (Collider* hit : Physics::overlapSphere(p, 0.1f)) EXPECT_NE(&hit->gameObject(), wall);
  }
}

// On a straight at a steady speed the camera keeps a steady distance to the car as drawn, so
// the car does not judder on screen under 60 frames a second and 50 physics steps.
TEST_F(CarTest, TheChaseCameraKeepsASteadyDistanceToTheDrawnCar) {
  // A car body sliding at exactly 20 m/s with nothing in its way, so nothing but the step
  // timing varies.
  GameObject* car = box("Car", {0, 1, -150}, {1.8f, 1.4f, 4.2f});
  auto* rb = car->addComponent<Rigidbody>();
  rb->useGravity = false;
  rb->canSleep = false;
  rb->setVelocity({0, 0, 20});
  GameObject* cam = GameObject::create("Camera");
  auto* follow = cam->addComponent<CarCamera>();
  follow->setTarget(&car->transform());
  frames(60);  // the spring settles at the speed
  // Read in the render phase, where the renderer has the drawn poses.
  struct Probe final : System {
    Transform *car = nullptr, *camera = nullptr;
    std::vector<float> gaps;
    void render() override { gaps.push_back(glm::distance(car->position(), camera->position())); }
  } probe;
  probe.car = &car->transform();
  probe.camera = &cam->transform();
  engine->addSystem(&probe, 1000);
  frames(30);
  engine->removeSystem(&probe);
  ASSERT_EQ(probe.gaps.size(), 30u);
  for (std::size_t i = 1; i < probe.gaps.size(); ++i)
    EXPECT_NEAR(probe.gaps[i], probe.gaps[i - 1], 3e-4f) << "frame " << i;  // following step poses: 2-4 mm
}

TEST_F(CarTest, EnginePitchRisesWithTheRevs) {
  ground(400);
  static AudioClip& clip = Assets::addClip(AudioClip{"engine_test", 1});
  CarController* c = makeCar("car_4", {0, 0.2f, 0});
  GameObject& go = c->gameObject();
  auto* source = go.addComponent<AudioSource>();
  source->clip = &clip;
  auto* sound = go.addComponent<CarEngineSound>();
  steps(20);
  float idle = source->pitch;
  EXPECT_NEAR(idle, sound->idlePitch, 0.01f);
  c->drive(floorIt());
  steps(40);
  float pulling = source->pitch;
  EXPECT_GT(c->revsNormalized(), 0.4f);
  EXPECT_GT(pulling, idle + 0.3f);
  EXPECT_NEAR(pulling, sound->pitchFor(c->revsNormalized()), 0.05f);
  EXPECT_TRUE(source->loop);
}

TEST_F(CarTest, ADamageMessageLowersHealthAndThrowsTheCarUp) {
  ground(100);
  CarController* c = makeCar("car_5", {0, 0.2f, 0});
  steps(25);
  EXPECT_EQ(c->health, 500);
  c->gameObject().sendMessage("Damage", 120.0f);
  EXPECT_EQ(c->health, 380);
  steps(1);
  EXPECT_GT(c->getComponent<Rigidbody>()->velocity().y, 2) << "the blast lifts it";
  c->gameObject().sendMessage("Damage", 1000);  // whole numbers too; health stops at 0
  EXPECT_EQ(c->health, 0);
  EXPECT_TRUE(c->wrecked());
  steps(150);
  c->drive(floorIt());
  steps(50);
  EXPECT_NEAR(c->speed(), 0, 1) << "a wreck does not drive";
}

}  // namespace

namespace {

class CarControlsTest : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    ui::registerModule();
    input::registerModule();
    ui::EventSystem::reset();
    Store::use(nullptr);
    Assets::load(PRECINCT_CONTENT_DIR);
  }
  void TearDown() override {
    CarTest::TearDown();
    Assets::clear();
  }
  static ui::Rect rectOf(GameObject* root, const char* path) {
    Transform* t = root->transform().find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject().getComponent<ui::RectTransform>()->screenRect() : ui::Rect{};
  }
};

TEST_F(CarControlsTest, TwoThumbsOnTheOnScreenControlsDriveAndSteerAndTheAreasReachPastTheDrawings) {
  const Template* tpl = Assets::templ("car_controls");
  ASSERT_NE(tpl, nullptr);
  GameObject* controls = scene_file::instantiateTemplate(*tpl, nullptr);
  ground(200);
  CarController* c = makeCar("car_1", {0, 0.2f, 0});
  c->readInput = true;
  frames(2);
  // The accelerator pressed beside its pedal, inside its area; steering right with the other thumb.
  ui::Rect area = rectOf(controls, "Accelerate"), pedal = rectOf(controls, "Accelerate/Pedal");
  EXPECT_GT(area.width() * area.height(), pedal.width() * pedal.height() * 2) << "the area is larger than the pedal";
  vec2 offPedal{pedal.min.x - 10, area.centre().y};
  ASSERT_TRUE(area.contains(offPedal));
  ASSERT_FALSE(pedal.contains(offPedal));
  ui::EventSystem::pointerDown(1, offPedal);
  ui::EventSystem::pointerDown(2, rectOf(controls, "SteerRight").centre());
  steps(100);
  EXPECT_TRUE(Input::getButton("Accelerate"));
  EXPECT_TRUE(Input::getButton("Steer Right"));
  EXPECT_GT(c->speed(), 18);
  EXPECT_GT(c->transform().position().x, 1);
  // Lifting the steering thumb leaves the accelerator held.
  ui::EventSystem::pointerUp(2, rectOf(controls, "SteerRight").centre());
  frames(2);
  EXPECT_TRUE(Input::getButton("Accelerate"));
  EXPECT_FALSE(Input::getButton("Steer Right"));
  // The brake pedal and the hand brake are there too, each its own control.
  ui::EventSystem::pointerDown(3, rectOf(controls, "Handbrake").centre());
  frames(2);
  EXPECT_TRUE(Input::getButton("Handbrake"));
  EXPECT_FALSE(Input::getButton("Brake"));
  ui::EventSystem::pointerUp(1, offPedal);
  ui::EventSystem::pointerUp(3, rectOf(controls, "Handbrake").centre());
}

}  // namespace
