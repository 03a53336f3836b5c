// The vehicle parts on the simulated clock: wheels roll by speed over radius and the steered
// ones yaw, the light bar's lamps take turns, brake lamps follow braking, rotors spin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/vehicle_look/brake_light.h"
#include "platform/packages/vehicle_look/flashing_light.h"
#include "platform/packages/vehicle_look/module.h"
#include "platform/packages/vehicle_look/rotor.h"
#include "platform/packages/vehicle_look/vehicle_look.h"
#include "platform/packages/vehicle_look/vehicle_wheel.h"
#include "platform/physics/module.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class VehicleLookTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    render::registerModule();
    vehicle_look::registerModule();
    Assets::clear();
    for (const char* name : {"red_on", "red_off", "blue_on", "blue_off", "brake_on", "brake_off"})
      Assets::addMaterial({.name = name});
    // A car: two steered front wheels, a rear wheel, a two-lamp light
    // bar, a brake lamp and a rotor, all loaded through the scene file's fields.
    scene_file::buildFromString(R"(
objects:
  - name: Car
    components: [{type: VehicleLook, maxSteerAngle: 30}]
    children:
      - name: WheelFL
        position: [-0.8, 0.5, 1.4]
        components: [{type: VehicleWheel, radius: 0.5, steered: true}]
      - name: WheelFR
        position: [0.8, 0.5, 1.4]
        components: [{type: VehicleWheel, radius: 0.5, steered: true}]
      - name: WheelRL
        position: [-0.8, 0.5, -1.4]
        components: [{type: VehicleWheel, radius: 0.5}]
      - name: Red
        components:
          - {type: MeshRenderer, materials: ['material:red_off']}
          - {type: FlashingLight, lit: 'material:red_on', unlit: 'material:red_off', period: 0.5}
      - name: Blue
        components:
          - {type: MeshRenderer, materials: ['material:blue_off']}
          - {type: FlashingLight, lit: 'material:blue_on', unlit: 'material:blue_off', period: 0.5, phase: 0.5}
      - name: Tail
        components:
          - {type: MeshRenderer, materials: ['material:brake_off']}
          - {type: BrakeLight, lit: 'material:brake_on', unlit: 'material:brake_off'}
      - name: Rotor
        rotation: [0, 90, 0]
        components: [{type: Rotor, rate: 2}]
)");
    car = GameObject::find("Car")->getComponent<VehicleLook>();
  }
  Transform& node(const char* name) { return GameObject::find(name)->transform(); }
  std::string material(const char* name) {
    return GameObject::find(name)->getComponent<MeshRenderer>()->material()->name;
  }

  VehicleLook* car = nullptr;
};

// How far apart two angles in degrees are, the short way round.
float turnBetween(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

// Angle between two directions, degrees.
float degreesBetween(vec3 a, vec3 b) {
  return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) * math::kRad2Deg;
}

TEST_F(VehicleLookTest, WheelsRollBySpeedOverRadiusAndTheFrontOnesSteer) {
  frames(1);  // parts start
  car->speed = 10;
  car->steer = 0.5f;
  frames(30);  // 0.5 s: 5 m rolled on a 0.5 m wheel is 10 radians
  float expected = std::fmod(10.0f * math::kRad2Deg, 360.0f);
  auto* rear = GameObject::find("WheelRL")->getComponent<VehicleWheel>();
  EXPECT_NEAR(turnBetween(rear->rollAngle(), expected), 0, 0.05f);
  // Rolling forwards brings the top of the wheel forwards: its up axis leans to +Z.
  vec3 up = node("WheelRL").localRotation() * math::kUp;
  EXPECT_NEAR(up.z, std::sin(10.0f), 1e-3f);
  EXPECT_NEAR(up.y, std::cos(10.0f), 1e-3f);
  // The rear axle stays square; the front axles turn 15 degrees to the right.
  EXPECT_NEAR(degreesBetween(node("WheelRL").localRotation() * math::kRight, math::kRight), 0, 0.05f);
  vec3 axleL = node("WheelFL").localRotation() * math::kRight;
  EXPECT_NEAR(degreesBetween(axleL, math::kRight), 15, 0.05f);
  EXPECT_LT(axleL.z, 0) << "steering right swings the left wheel's axle back";
  vec3 axleR = node("WheelFR").localRotation() * math::kRight;
  EXPECT_NEAR(glm::distance(axleL, axleR), 0, 1e-4f);
  // Steer past full lock is held at the maximum; reversing unrolls.
  car->steer = 4;
  car->speed = -10;
  frames(30);
  EXPECT_NEAR(turnBetween(rear->rollAngle(), 0), 0, 0.05f);
  EXPECT_NEAR(degreesBetween(node("WheelFL").localRotation() * math::kRight, math::kRight), 30, 0.05f);
  // Wheels follow game time: paused, they stand still.
  Time::setTimeScale(0);
  car->speed = 25;
  frames(10);
  EXPECT_NEAR(turnBetween(rear->rollAngle(), 0), 0, 0.05f);
}

TEST_F(VehicleLookTest, LightBarLampsTakeTurnsEveryHalfPeriodWhileTheLightsAreOn) {
  frames(3);
  EXPECT_EQ(material("Red"), "red_off") << "lights off: both lamps dark";
  EXPECT_EQ(material("Blue"), "blue_off");
  car->lightsOn = true;
  // 0.5 s period at 60 frames a second: red for 15 frames, then blue for 15, and again.
  std::string seen;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    bool red = material("Red") == "red_on", blue = material("Blue") == "blue_on";
    ASSERT_NE(red, blue) << "exactly one lamp lit at frame " << i;
    seen += red ? 'R' : 'B';
  }
  EXPECT_EQ(seen, std::string(15, 'R') + std::string(15, 'B') + std::string(15, 'R') + std::string(15, 'B'));
  car->lightsOn = false;
  frames(1);
  EXPECT_EQ(material("Red"), "red_off");
  EXPECT_EQ(material("Blue"), "blue_off");
  // Switched on again mid-cycle, the bar starts over with red.
  frames(7);
  car->lightsOn = true;
  frames(1);
  EXPECT_EQ(material("Red"), "red_on");
}

TEST_F(VehicleLookTest, BrakeLampLightsWhileBrakingAndRotorSpinsAtItsRate) {
  frames(1);
  EXPECT_EQ(material("Tail"), "brake_off");
  car->braking = true;
  frames(1);
  EXPECT_EQ(material("Tail"), "brake_on");
  car->braking = false;
  frames(1);
  EXPECT_EQ(material("Tail"), "brake_off");

  auto* rotor = GameObject::find("Rotor")->getComponent<Rotor>();
  float before = rotor->angle();
  frames(15);  // 0.25 s at two turns a second: half a turn
  EXPECT_NEAR(turnBetween(rotor->angle(), before + 180), 0, 0.05f);
  // It turns about its own up axis from its loaded yaw of 90 degrees.
  vec3 forward = node("Rotor").localRotation() * math::kForward;
  EXPECT_NEAR(degreesBetween(forward, math::euler(0, 90 + rotor->angle(), 0) * math::kForward), 0, 0.05f);
}

// The shipped vehicles: each template's parts find its VehicleLook and answer it.
TEST(ShippedVehicles, EachVehicleRollsSteersFlashesAndBrakesAsItsDriverSays) {
  struct Case {
    const char* name;
    int wheels, steered, lamps, brakeLamps, rotors;
  };
  const Case cases[] = {
      {"car_1", 4, 2, 2, 2, 0}, {"car_2", 4, 2, 2, 2, 0}, {"car_3", 4, 2, 3, 2, 0}, {"car_4", 4, 2, 2, 2, 0},
      {"car_5", 4, 2, 2, 2, 0}, {"bike_1", 2, 1, 2, 1, 0}, {"bike_2", 2, 1, 2, 1, 0}, {"bike_3", 2, 1, 2, 1, 0},
      {"bike_4", 2, 1, 2, 1, 0}, {"bike_5", 2, 1, 2, 1, 0}, {"gang_car", 4, 2, 0, 2, 0}, {"atv", 4, 2, 0, 1, 0},
      {"van", 4, 2, 2, 2, 0},     {"bus", 4, 2, 0, 2, 0},     {"helicopter", 0, 0, 0, 0, 2},
  };
  log::setEcho(false);
  Engine engine;
  scene_file::install();
  render::registerModule();
  vehicle_look::registerModule();
  physics::registerModule();  // the vehicles carry their colliders
  Assets::clear();
  Assets::load(PRECINCT_CONTENT_DIR);
  log::Capture logs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Template* tpl = Assets::templ(c.name);
    ASSERT_NE(tpl, nullptr);
    GameObject* v = scene_file::instantiateTemplate(*tpl, nullptr);
    engine.runFrames(1);
    auto wheels = v->getComponentsInChildren<VehicleWheel>();
    auto lamps = v->getComponentsInChildren<FlashingLight>();
    auto brakes = v->getComponentsInChildren<BrakeLight>();
    auto rotors = v->getComponentsInChildren<Rotor>();
    EXPECT_EQ(static_cast<int>(wheels.size()), c.wheels);
    EXPECT_EQ(static_cast<int>(std::count_if(wheels.begin(), wheels.end(), [](auto* w) { return w->steered; })), c.steered);
    EXPECT_EQ(static_cast<int>(lamps.size()), c.lamps);
    EXPECT_EQ(static_cast<int>(brakes.size()), c.brakeLamps);
    EXPECT_EQ(static_cast<int>(rotors.size()), c.rotors);
    if (VehicleLook* look = v->getComponent<VehicleLook>()) {
      look->speed = 3;
      look->steer = 1;
      look->braking = true;
      look->lightsOn = true;
    } else {
      EXPECT_EQ(c.wheels + c.lamps + c.brakeLamps, 0) << "parts without a look to follow";
    }
    engine.runFrames(6);  // 0.1 s: 0.3 m rolled
    for (VehicleWheel* w : wheels)
      EXPECT_NEAR(turnBetween(w->rollAngle(), 0.3f / w->radius * math::kRad2Deg), 0, 0.05f) << w->gameObject().path();
    if (!lamps.empty()) {
      EXPECT_TRUE(std::any_of(lamps.begin(), lamps.end(), [](auto* l) { return l->isLit(); })) << "the light bar flashes";
    }
    for (BrakeLight* b : brakes) EXPECT_TRUE(b->isLit()) << b->gameObject().path();
    for (Rotor* r : rotors) EXPECT_GT(r->angle(), 0) << r->gameObject().path();
    destroy(v);
    engine.runFrames(1);
  }
  for (const std::string& line : logs.lines()) ADD_FAILURE() << line;
}

}  // namespace
