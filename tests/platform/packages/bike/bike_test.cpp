/*
 * Builds bikes on flat ground, along kerbs and in a small town, rides them through the physics
 * engine and checks how they balance, lean, accelerate, coast and sound. A test lays its ground,
 * makes its bikes, steps the engine so that they settle, then sets a starting speed or hands over
 * a command. A command changes nothing until the engine is stepped, and it stays in force until
 * another replaces it or the bike is hidden and shown again. Results are read back from the
 * controller, the camera, the look or the audio source. One step is 0.02 s, so 50 steps make a
 * second.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/packages/bike/bike_ai_rider.h"
#include "platform/packages/bike/bike_camera.h"
#include "platform/packages/bike/bike_controller.h"
#include "platform/packages/bike/bike_engine_sound.h"
#include "platform/packages/bike/bike_stats.h"
#include "platform/packages/bike/bike_system.h"
#include "platform/packages/bike/module.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "tests/platform/packages/roads/town_fixture.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;
using namespace platform::bike;

namespace {

// Owns the two systems that the engine is given by address. They are fields and not locals of
// SetUp because the engine goes on calling them during the test body.
class BikeTest : public precinct_test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    bike::registerModule();
    engine->addSystem(&bikes, BikeSystem::kOrder);
    engine->addSystem(&input, InputSystem::kOrder);
  }
  void TearDown() override {
    // Button states are static and outlast a test. The controls test ends with the brake held, for
    // example, and without this reset the next test would start with it pressed.
    Input::reset();
    PhysicsTest::TearDown();
  }

  // A bike like the shop's: origin on the ground line, a body box over the wheels, the two
  // wheel nodes and a tall part (the rider's seat) that shows the lean.
  BikeController* makeBike(const char* id, vec3 position, float yawDegrees = 0) {
    GameObject* go = GameObject::create(std::string("Bike ") + id);
    // Kept inactive until the children, the id and readInput are in place, so that the controller
    // first becomes active on a finished bike.
    go->setActive(false);
    go->transform().setPosition(position);
    go->transform().setRotation(math::angleAxis(yawDegrees, math::kUp));
    go->addComponent<Rigidbody>()->angularDrag = 0.1f;
    go->addComponent<VehicleLook>();
    GameObject* body = GameObject::create("Body", &go->transform());
    body->transform().setLocalPosition({0, 0.75f, 0});
    // Centred at 0.75 m and 0.7 m tall, the box spans 0.40 to 1.10 m above the ground line. That
    // leaves clearance for the 0.15 m kerbs, which the wheels have to deal with and not the box.
    body->addComponent<BoxCollider>()->size = {0.4f, 0.7f, 1.8f};
    GameObject::create("WheelFront", &go->transform())->transform().setLocalPosition({0, 0.32f, 0.72f});
    GameObject::create("WheelRear", &go->transform())->transform().setLocalPosition({0, 0.32f, -0.68f});
    GameObject::create("RiderSeat", &go->transform())->transform().setLocalPosition({0, 1.0f, -0.3f});
    auto* c = go->addComponent<BikeController>();
    c->bike = id;
    // Commands come from ride() unless a test turns this back on, so held buttons cannot disturb a
    // bike that is steered by code.
    c->readInput = false;
    go->setActive(true);
    return c;
  }
  static BikeCommand throttle(float t = 1, float steer = 0) {
    BikeCommand c;
    c.throttle = t;
    c.steer = steer;
    return c;
  }
  // The height of the body's unit up vector, which is the cosine of its tilt: 1 is upright, 0.999
  // about 2.6°, 0.9 about 26° and 0.7 about 46°. Falling in any direction lowers it, sideways or
  // end over end.
  static float upness(BikeController* b) { return (b->transform().rotation() * math::kUp).y; }
  static float drawnUpX(BikeController* b) {  // sideways share of the drawn bike's up: >0 leans right
    // Measured on leanBody, because the physics body stays upright and would show nothing. With an
    // upright body the result is the sine of the lean, so 20° gives about 0.34.
    return glm::dot(b->leanBody->rotation() * math::kUp, b->transform().right());
  }
  static void launch(BikeController* b, float kmh) {
    // Dividing by 3.6 turns km/h into m/s, so 50 becomes about 13.9. The whole velocity is
    // replaced, including any fall or sideways slide, so call it once the bike has settled.
    b->getComponent<Rigidbody>()->setVelocity(b->transform().forward() * (kmh / 3.6f));
  }

  BikeSystem bikes;
  InputSystem input;
};

TEST_F(BikeTest, StandsUprightAtRestAndAfterAShoveAndItsBodyNeverLeans) {
  ground(100);
  BikeController* b = makeBike("bike_1", {0, 0.1f, 0});
  steps(100);
  EXPECT_GT(upness(b), 0.999f) << "upright on its own at rest";
  EXPECT_TRUE(b->frontOnGround());
  EXPECT_TRUE(b->rearOnGround());
  EXPECT_NEAR(b->transform().position().y, 0, 0.05f) << "it stands at its drawn height on its springs";
  EXPECT_LT(std::abs(b->speed()), 0.5f);
  // Taken after the two seconds of settling, so that the distance checked below comes from the
  // shove alone.
  vec3 start = b->transform().position();
  // A hard shove sideways at seat height, as from a passing car.
  b->getComponent<Rigidbody>()->addForceAtPosition(vec3(600, 0, 0), b->transform().position() + vec3(0, 1.2f, 0),
                                                   ForceMode::Impulse);
  // Starts at the highest possible value and keeps the lowest seen over three seconds. A check at
  // the end alone would miss a bike that tipped far and then recovered.
  float worst = 1;
  for (int i = 0; i < 150; ++i) {
    steps(1);
    worst = std::min(worst, upness(b));
  }
  EXPECT_GT(worst, 0.9f) << "the shove never tips it far";
  EXPECT_GT(upness(b), 0.999f) << "and it stands up straight again";
  EXPECT_GT(b->transform().position().x - start.x, 0.1f) << "the shove did move it";
  EXPECT_LT(std::abs(b->lean()), 0.5f);
}

TEST_F(BikeTest, LeansIntoATurnMoreWithSpeedAndSteerAndComesBackUpright) {
  ground(400);
  struct Case {
    float kmh, steer;
  };
  // The order matters to the comparisons below: 0 against 1 and 2 against 3 differ in steer alone,
  // 0 against 2 and 1 against 3 in speed alone, and 4 mirrors 3. The leans array needs one place
  // for every case.
  const Case cases[] = {{20, 0.5f}, {20, 1}, {50, 0.5f}, {50, 1}, {50, -1}};
  float leans[5];
  // The bikes start 60 m apart, at x = -120, -60, 0, 60 and 120, so that their turns do not cross.
  // They are the same model, which leaves speed and steer as the differences.
  float x = -120;
  std::vector<BikeController*> list;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    list.push_back(makeBike("bike_3", {x, 0.05f, -150}));
    x += 60;
  }
  steps(10);
  for (std::size_t i = 0; i < list.size(); ++i) launch(list[i], cases[i].kmh);
  // Hold each speed with a little throttle while the turn settles.
  for (int s = 0; s < 60; ++s) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      float err = cases[i].kmh - list[i]->speed();
      // The throttle is proportional to the missing speed and capped: 3 km/h short gives 0.6, 4 or
      // more gives 0.8. Above the wanted speed it is 0 and the bike slows without braking.
      list[i]->ride(throttle(std::clamp(err * 0.2f, 0.0f, 0.8f), cases[i].steer));
    }
    steps(1);
    for (BikeController* b : list) ASSERT_GT(upness(b), 0.99f) << "the body itself stays upright";
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    leans[i] = list[i]->lean();
    // The product is positive when lean and steer have the same sign, so one check serves right
    // and left turns. It also fails for a bike that does not lean at all.
    EXPECT_GT(leans[i] * cases[i].steer, 0) << "leans to the side it turns, case " << i;
    EXPECT_NEAR(drawnUpX(list[i]), std::sin(leans[i] * math::kDeg2Rad), 0.02f) << "the drawn bike shows the lean";
    EXPECT_LE(std::abs(leans[i]), list[i]->maxLean + 0.01f);
  }
  EXPECT_GT(leans[1], leans[0] + 3) << "more steer, more lean";
  EXPECT_GT(leans[3], leans[2] + 3);
  EXPECT_GT(leans[2], leans[0] + 3) << "more speed, more lean";
  EXPECT_GT(leans[3], leans[1] + 3);
  EXPECT_GT(leans[3], 20) << "a fast full-lock sweep leans deep";
  EXPECT_NEAR(leans[4], -leans[3], 2) << "left mirrors right";
  // Case 3 started at x = -120 + 3 * 60 = 60, so it must have moved more than 3 m to the right.
  EXPECT_GT(list[3]->transform().position().x, -120 + 180 + 3) << "steering right turns towards +x";
  for (BikeController* b : list) b->ride(throttle(0.2f, 0));
  steps(50);
  for (BikeController* b : list) EXPECT_LT(std::abs(b->lean()), 1) << "straightened up";
}

TEST_F(BikeTest, EachShopBikeReachesOneHundredInItsTimeAndTopsOutAtItsTopSpeed) {
  ground(900);
  std::vector<BikeController*> list;
  float x = -100;
  for (const BikeStats& s : bikeSpecs()) {
    // Bikes are added in the order of bikeSpecs(), and the loops below rely on index i meaning the
    // same bike in both lists.
    list.push_back(makeBike(s.id, {x, 0.05f, -400}));
    x += 50;
  }
  steps(10);
  // Given once: the command holds through the timed run and through the top speed run after it.
  for (BikeController* b : list) b->ride(throttle());
  // -1 means not there yet. A bike that never reaches 100 km/h keeps it and fails the time check,
  // as -1 lies outside the 15% band round any positive time.
  std::vector<float> reached(list.size(), -1);
  // Counting from 1 makes step * 0.02 the time elapsed when the speed is read: step 150 is 3.0 s.
  // The run lasts 9 s.
  for (int step = 1; step <= 450; ++step) {
    steps(1);
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_GT(upness(list[i]), 0.9f) << bikeSpecs()[i].name;
      if (reached[i] < 0 && list[i]->speed() >= 100) reached[i] = static_cast<float>(step) * 0.02f;
    }
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const BikeStats& s = bikeSpecs()[i];
    EXPECT_NEAR(reached[i], s.zeroTo100, s.zeroTo100 * 0.15f) << s.name << " 0–100 km/h";
    EXPECT_EQ(list[i]->getComponent<Rigidbody>()->mass, s.mass) << s.name;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    Rigidbody* rb = list[i]->getComponent<Rigidbody>();
    // Puts the bike back at the start line in its own lane, so that it has ground ahead of it for
    // the fast run.
    rb->movePosition({rb->position().x, rb->position().y, -400});
    // Starting at 92% lets three seconds show the limit. A bike with a top speed of 200 km/h
    // starts at 184, must stay under 210 throughout and must end between 190 and 210.
    launch(list[i], bikeSpecs()[i].topSpeedKmh * 0.92f);
  }
  for (int step = 0; step < 150; ++step) {
    steps(1);
    for (std::size_t i = 0; i < list.size(); ++i)
      ASSERT_LT(list[i]->speed(), bikeSpecs()[i].topSpeedKmh * 1.05f) << bikeSpecs()[i].name << " overshoots";
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_NEAR(list[i]->speed(), bikeSpecs()[i].topSpeedKmh, bikeSpecs()[i].topSpeedKmh * 0.05f) << bikeSpecs()[i].name;
}

TEST_F(BikeTest, AFullThrottleLaunchLiftsTheFrontALittleAndSetsItDown) {
  ground(200);
  BikeController* b = makeBike("bike_4", {0, 0.05f, -50});
  steps(20);
  b->ride(throttle());
  bool lifted = false;
  float most = 0;
  for (int i = 0; i < 150; ++i) {
    steps(1);
    most = std::max(most, b->pitch());
    // Asking for the rear wheel on the ground as well rules out a hop, in which both wheels are in
    // the air and the front is not lifted by the drive.
    if (!b->frontOnGround() && b->rearOnGround()) lifted = true;
    ASSERT_GT(upness(b), 0.7f) << "never flips";
  }
  EXPECT_TRUE(lifted) << "the front wheel left the ground while the rear drove";
  EXPECT_GT(most, 6) << "the nose came up";
  // The bound follows the bike's own wheelieAngle, with 4° of allowance for overshoot, so tuning
  // that field moves the check with it.
  EXPECT_LT(most, b->wheelieAngle + 4) << "a little, not a loop";
  EXPECT_TRUE(b->frontOnGround()) << "and it came back down";
  EXPECT_LT(std::abs(b->pitch()), 3);
  EXPECT_GT(b->speed(), 50);
  // A launch at speed does not lift: from 60 km/h, full throttle keeps both wheels down.
  BikeController* fast = makeBike("bike_4", {20, 0.05f, -50});
  steps(10);
  launch(fast, 60);
  steps(2);
  fast->ride(throttle());
  for (int i = 0; i < 60; ++i) {
    steps(1);
    ASSERT_TRUE(fast->frontOnGround()) << "step " << i;
  }
}

TEST_F(BikeTest, ADisabledBikeCoastsToAStopAndAKinematicOneIsParked) {
  ground(400);
  BikeController* b = makeBike("bike_2", {0, 0.05f, -150});
  steps(10);
  launch(b, 50);
  // Full throttle is left commanded on purpose: the slowing below then shows that a disabled bike
  // ignores its command.
  b->ride(throttle());
  steps(5);
  b->setEnabled(false);
  float before = b->speed();
  steps(100);
  // Losing more than 12 km/h in two seconds means an average of at least 1.7 m/s². The next check
  // sets the other bound, so that coasting is not mistaken for a hard stop.
  EXPECT_LT(b->speed(), before - 12) << "it slows by itself";
  EXPECT_GT(b->speed(), 5) << "coasting, not braking hard";
  steps(400);
  EXPECT_LT(std::abs(b->speed()), 0.5f) << "stopped";
  EXPECT_GT(upness(b), 0.999f) << "still standing";
  // Parked: kinematic, it does not move and reads still, whatever it is told.
  b->setEnabled(true);
  Rigidbody* rb = b->getComponent<Rigidbody>();
  rb->setKinematic(true);
  vec3 at = rb->position();
  b->ride(throttle());
  steps(50);
  EXPECT_LT(glm::length(rb->position() - at), 0.01f);
  EXPECT_EQ(b->speed(), 0);
  // No new command is given here. The full throttle handed over while the bike was parked must
  // still be in force for it to pull away.
  rb->setKinematic(false);
  steps(60);
  EXPECT_GT(b->speed(), 10) << "released, it rides on";
}

TEST_F(BikeTest, CrossingAndRidingAlongAKerbDoesNotTipItOver) {
  ground(400);
  box("Kerb", {0, 0.075f, 0}, {40, 0.15f, 0.4f});                 // across the way, met at an angle
  box("Kerb along", {-30.8f, 0.075f, -60}, {0.4f, 0.15f, 80});    // one the bike rides with a wheel-width on it
  // Heading 25° off the z axis, it meets the kerb after about 22 m, near x = 3. At 50 km/h that
  // takes about 1.6 s, well within the 2.4 s of the loop.
  BikeController* across = makeBike("bike_1", {-6, 0.05f, -20}, 25);
  // The kerb covers x from -31.0 to -30.6 and z from -100 to -20, so the bike starts on its edge.
  // At around 40 km/h it covers some 27 m and is still beside the kerb when the loop ends.
  BikeController* along = makeBike("bike_1", {-31, 0.05f, -95});
  steps(10);
  launch(across, 50);
  launch(along, 40);
  float worst = 1;
  for (int i = 0; i < 120; ++i) {
    across->ride(throttle(0.3f));
    along->ride(throttle(0.3f));
    steps(1);
    worst = std::min({worst, upness(across), upness(along)});
  }
  EXPECT_GT(across->transform().position().z, 5) << "it went over the kerb";
  EXPECT_GT(worst, 0.95f);
  EXPECT_GT(across->speed(), 35);
  EXPECT_GT(along->speed(), 30);
  EXPECT_GT(upness(across), 0.999f);
}

TEST_F(BikeTest, TheControlsRideItOnlyWhileTheyAreShown) {
  ground(200);
  BikeController* b = makeBike("bike_2", {0, 0.05f, -50});
  b->readInput = true;
  GameObject* shown = GameObject::create("BikeControls");
  shown->setActive(false);
  b->controls = shown;
  steps(10);
  // Both buttons stay held while the controls go from hidden to shown, so the change of behaviour
  // can come from nothing but that switch.
  Input::setButton("Accelerate", true, InputSource::Scenario);
  Input::setButton("Steer Right", true, InputSource::Scenario);
  steps(50);
  EXPECT_LT(std::abs(b->speed()), 0.5f) << "hidden controls: the keys do nothing";
  shown->setActive(true);
  steps(100);
  EXPECT_GT(b->speed(), 20);
  EXPECT_GT(b->steer(), 0.9f);
  EXPECT_GT(b->transform().position().x, 0.5f);
  EXPECT_GT(b->lean(), 2);
  auto* look = b->getComponent<VehicleLook>();
  // The look holds its speed in m/s and the controller reports km/h, hence the factor.
  EXPECT_NEAR(look->speed * 3.6f, b->speed(), 0.5f) << "the look shows the ride";
  EXPECT_GT(look->steer, 0.9f);
  Input::setButton("Accelerate", false, InputSource::Scenario);
  Input::setButton("Steer Right", false, InputSource::Scenario);
  Input::setButton("Brake", true, InputSource::Scenario);
  steps(2);
  EXPECT_TRUE(look->braking);
}

TEST_F(BikeTest, TheCameraFollowsBehindAndNeverEndsInsideAWall) {
  ground(200);
  BikeController* b = makeBike("bike_5", {0, 0.05f, 0});
  box("Wall", {0, 1.5f, -2.5f}, {10, 3, 0.4f});  // just behind the bike
  GameObject* camObj = GameObject::create("BikeCamera");
  auto* cam = camObj->addComponent<BikeCamera>();
  cam->setTarget(&b->transform());
  steps(5);
  for (int i = 0; i < 60; ++i) {
    steps(1);
    vec3 p = camObj->transform().position();
    // The wall is 0.4 m thick round z = -2.5, so this limit is its near face at -2.3. Behind the
    // face the camera would be inside the wall or beyond it.
    ASSERT_GT(p.z, -2.5f + 0.2f) << "the camera stays on the bike's side of the wall, frame " << i;
    // The dot product of two unit vectors is the cosine of the angle between them: 0.8 lets the
    // bike be up to about 37° off the camera's axis.
    ASSERT_GT(glm::dot(camObj->transform().forward(), glm::normalize(b->transform().position() - p)), 0.8f);
  }
  // In the open it sits behind and above, and rolls a little with a lean.
  b->transform().setPosition({0, 0.05f, 50});
  // The transform and the physics body are both moved, so that they agree on the new place, far
  // from the wall.
  b->getComponent<Rigidbody>()->movePosition({0, 0.05f, 50});
  steps(30);
  vec3 p = camObj->transform().position();
  EXPECT_NEAR(p.z, 50 - cam->distance, 0.5f);
  EXPECT_NEAR(p.y, cam->height + 0.05f, 0.5f);
  launch(b, 50);
  for (int i = 0; i < 40; ++i) {
    b->ride(throttle(0.4f, 1));
    steps(1);
  }
  EXPECT_GT(b->lean(), 5);
  EXPECT_NEAR(cam->roll(), b->lean() * cam->leanFollow, 0.01f);
  EXPECT_GT((camObj->transform().rotation() * math::kUp).x, 0.02f) << "the camera's up tips to the right with the bike";
}

TEST_F(BikeTest, HiddenPlacedAndShownAgainItStandsWhereItWasPutAndItsCameraJumpsThere) {
  // What the game does to bring the bike to the player: hide it, set its place and heading, show it.
  ground(300);
  BikeController* b = makeBike("bike_2", {0, 0.05f, 0});
  GameObject* camObj = GameObject::create("BikeCamera");
  auto* cam = camObj->addComponent<BikeCamera>();
  cam->setTarget(&b->transform());
  steps(10);
  launch(b, 40);
  b->ride(throttle(1, 1));
  steps(40);
  // Stops the test if the bike is not leaning, since the zero lean expected after it is shown
  // again would then prove nothing.
  ASSERT_GT(std::abs(b->lean()), 5);
  b->gameObject().setActive(false);
  camObj->setActive(false);
  // Placed 1 m up so that it has to fall. The drop takes under half a second, which leaves time
  // for the springs to settle in the 60 steps before its height is checked.
  b->transform().setPosition({60, 1, 60});
  b->transform().setRotation(math::angleAxis(90, math::kUp));
  b->gameObject().setActive(true);
  camObj->setActive(true);
  steps(1);
  vec3 behind = b->transform().position() - b->transform().forward() * cam->distance;
  // Compares the ground positions and leaves height out, as the bike is still falling. One step is
  // too short for a smoothed camera to cross some 80 m, so passing needs a jump.
  EXPECT_LT(glm::length(vec3(camObj->transform().position().x, 0, camObj->transform().position().z) -
                        vec3(behind.x, 0, behind.z)),
            1.0f)
      << "the camera is behind the bike at once, not swooping across the ground";
  EXPECT_EQ(b->command().throttle, 0) << "a placed bike waits for its rider";
  EXPECT_EQ(b->lean(), 0);
  steps(60);
  EXPECT_NEAR(b->transform().position().x, 60, 0.5f);
  EXPECT_NEAR(b->transform().position().z, 60, 0.5f);
  EXPECT_NEAR(b->transform().position().y, 0, 0.05f) << "it dropped onto its wheels";
  EXPECT_GT(upness(b), 0.999f);
  EXPECT_GT(glm::dot(b->transform().forward(), math::kRight), 0.99f) << "facing the way it was put";
  EXPECT_LT(std::abs(b->speed()), 1);
}

// The engine note climbs with the road speed through the gears and drops at each change; the
// volume rises with the throttle. Pitch and volume reach the bike's AudioSource.
TEST_F(BikeTest, TheEngineNoteClimbsWithSpeedThroughTheGearsAndTheThrottleMakesItLouder) {
  ground(600);
  // Static, so that repeating the test in one process adds the clip once.
  static AudioClip& clip = Assets::addClip(AudioClip{"bike_engine_test", 1});
  BikeController* b = makeBike("bike_3", {0, 0.1f, -250});
  auto* source = b->gameObject().addComponent<AudioSource>();
  source->clip = &clip;
  auto* sound = b->gameObject().addComponent<BikeEngineSound>();
  steps(30);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop);
  EXPECT_NEAR(source->pitch, sound->idlePitch, 0.02f) << "idling";
  float idleVolume = source->volume;
  b->ride(throttle(1));
  std::vector<float> pitch;
  float loudest = 0;
  for (int i = 0; i < 400; ++i) {
    steps(1);
    pitch.push_back(source->pitch);
    loudest = std::max(loudest, source->volume);
  }
  int drops = 0;
  float highest = 0;
  for (std::size_t i = 1; i < pitch.size(); ++i) {
    highest = std::max(highest, pitch[i]);
    // The comparison adds 1 or 0. A fall from 1.80 to 1.65 within one step counts as a gear
    // change, while one from 1.80 to 1.75 is taken as ordinary variation.
    drops += pitch[i] < pitch[i - 1] - 0.1f;  // a gear change: the note falls at once
  }
  EXPECT_GT(b->speed(), 100);
  EXPECT_GT(highest, sound->idlePitch + 1) << "it revs up";
  EXPECT_GE(drops, 2) << "through the gears";
  EXPECT_GT(loudest, idleVolume + 0.3f) << "louder on the throttle";
  // Off the throttle at speed: quieter, the note still follows the speed.
  b->ride(throttle(0));
  steps(10);
  EXPECT_LT(source->volume, loudest);
  // Checks the two links of the chain apart: revs must follow from the road speed, then pitch from
  // the revs.
  EXPECT_NEAR(sound->revs(), sound->revsAt(b->speed(), b->topSpeed), 0.05f);
  EXPECT_NEAR(source->pitch, sound->voice().pitchFor(sound->revs()), 0.02f);
}

// By road, in the town: a rider chases a target round the block (the building is in the
// straight line) and pulls up by it; another wanders the streets.
TEST_F(BikeTest, TheAIRiderChasesByRoadRoundTheBlockAndAnotherWandersTheStreets) {
  ground(400);
  precinct_test::placeTown();
  BikeController* hunter = makeBike("bike_2", {2, 0.1f, 18});
  auto* rider = hunter->gameObject().addComponent<BikeAIRider>();
  GameObject* quarry = GameObject::create("Quarry");
  quarry->transform().setPosition({30, 0, 8});
  rider->chase(&quarry->transform());
  BikeController* cruiser = makeBike("bike_4", {6, 0.1f, -2}, 90);
  auto* ambient = cruiser->gameObject().addComponent<BikeAIRider>();
  ambient->cruiseSpeed = 45;
  ambient->wander();
  bool reached = false;
  float worstOff = 0, lowestUp = 1;
  for (int i = 0; i < 1000; ++i) {
    steps(1);
    vec3 p = hunter->transform().position();
    // Height is left out of the distance. Once true the flag stays true, so coming near counts
    // whenever it happens, and the speed check after the loop shows that the rider also stopped.
    reached = reached || glm::length(vec3(p.x - 30, 0, p.z - 8)) < rider->chaseStopDistance + 3;
    worstOff = std::max(worstOff, precinct_test::offTown(cruiser->transform().position()));
    lowestUp = std::min({lowestUp, upness(hunter), upness(cruiser)});
  }
  EXPECT_TRUE(reached);
  EXPECT_LT(std::abs(hunter->speed()), 3) << "pulled up by the target";
  EXPECT_LT(worstOff, 4.0f) << "the wanderer keeps to the roads";
  EXPECT_GE(ambient->pilot().lanesPassed(), 8);
  EXPECT_GT(lowestUp, 0.99f) << "both stay upright";
}

}  // namespace
