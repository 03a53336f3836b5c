/*
 * Rides the bike through the real test ground scene with scripted buttons, in a hidden window with
 * real rendering, and checks that the camera keeps it in view and that its body stays upright. The
 * fixture opens the window, sets up the renderer and the canvas overlay, registers the modules and
 * adds the input, physics, car and bike systems to the engine. The test then walks through a table
 * of beats, holding the buttons of each and stepping 60 frames a second, and gathers the extremes
 * of roll, lean and pitch to judge at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/app.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/input/module.h"
#include "platform/packages/bike/bike_camera.h"
#include "platform/packages/bike/bike_controller.h"
#include "platform/packages/bike/bike_system.h"
#include "platform/packages/bike/module.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/car/module.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/event_system.h"
#include "platform/ui/module.h"
#include "platform/window/gl_window.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class TestGroundRide : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = 960;
    o.height = 540;
    o.hidden = true;
    o.vsync = false;
    // The skip leaves SetUp early, but TearDown still runs, which is why it checks renderer before
    // using it.
    if (!window->open(o)) GTEST_SKIP() << "no display: " << window->error();
    // The drawable can differ from the size asked for, on a scaled display for one, so w and h are
    // taken from the window and used for rendering, reading and the view checks.
    window->drawableSize(w, h);
    App::setScreen({w, h, 96});
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
    std::string error;
    ASSERT_TRUE(canvases.init(error)) << error;
    renderer->setOverlay([this](int cw, int ch) { canvases.render(cw, ch); });
    render::registerModule();
    ui::registerModule();
    input::registerModule();
    audio::registerModule();
    physics::registerModule();
    car::registerModule();
    bike::registerModule();
    Input::reset();
    ui::EventSystem::reset();
    Store::use(nullptr);
    Physics::resetSettings();
    PhysicsSystem::interpolate = true;
    Assets::load(PRECINCT_CONTENT_DIR);
    engine->addSystem(&inputSystem, InputSystem::kOrder);
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&carSystem, car::CarSystem::kOrder);
    engine->addSystem(&bikeSystem, bike::BikeSystem::kOrder);
  }
  void TearDown() override {
    Input::reset();
    // The engine goes first, so scene objects are gone before the physics world and the renderer
    // they use. The renderer goes before the window, because its GL objects need the window's
    // context to be freed.
    engine.reset();
    PhysicsWorld::shutDown();
    if (renderer) renderer->setOverlay(nullptr);
    renderer.reset();
    window.reset();
    Assets::clear();
  }
  // The simulation steps on every call; drawing is optional, to save time. Pixels are read before
  // the swap, since the back buffer's contents are undefined after it.
  std::vector<uint8_t> frame(bool draw, bool read) {
    engine->frame(1.0 / 60.0);
    if (!draw) return {};
    renderer->render(w, h);
    std::vector<uint8_t> px;
    if (read) px = renderer->readPixels(w, h);
    window->swap();
    return px;
  }
  void shot(const std::vector<uint8_t>& px, const std::string& name) {
    // Pictures are written only when BIKE_SHOTS names a directory; the test does not compare them
    // with anything.
    if (const char* dir = std::getenv("BIKE_SHOTS")) writePng(std::string(dir) + "/" + name + ".png", w, h, px);
  }

  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  CanvasRenderer canvases;
  InputSystem inputSystem;
  PhysicsSystem physicsSystem;
  car::CarSystem carSystem;
  bike::BikeSystem bikeSystem;
  int w = 0, h = 0;
};

// Seconds from the start: what the rider's thumbs do.
struct Beat {
  // An end time counted from the start of the ride, not a length: the second beat, until 1.7,
  // lasts 0.7 s.
  float until;
  bool accelerate, left, right;
  const char* shot;
};

TEST_F(TestGroundRide, ARideWithAWheelieAndLeaningTurnsKeepsTheBikeInViewAndStanding) {
  // prepareFile returns a function, and the second pair of brackets calls it to build the scene.
  scene_file::prepareFile(std::string(PRECINCT_CONTENT_DIR) + "/scenes/test_ground.yaml")();
  GameObject* bikeObject = GameObject::find("PlayerBike");
  ASSERT_NE(bikeObject, nullptr);
  auto* bike = bikeObject->getComponent<bike::BikeController>();
  ASSERT_NE(bike, nullptr);
  // Get on the bike, as the game does: its camera and controls shown, the car's put away.
  GameObject::find("PlayerCar")->getComponent<car::CarController>()->readInput = false;
  GameObject::find("CarControls")->setActive(false);
  auto* follow = findObjectOfType<bike::BikeCamera>(true);
  ASSERT_NE(follow, nullptr);
  GameObject* camObject = &follow->gameObject();
  camObject->setActive(true);
  ASSERT_TRUE(bike->controls);
  bike->controls->setActive(true);
  Camera* cam = camObject->getComponent<Camera>();
  const Beat script[] = {
      {1.0f, false, false, false, "1_standing"}, {1.7f, true, false, false, "2_wheelie"},
      {3.6f, true, false, false, "3_speed"},     {5.0f, true, false, true, "4_lean_right"},
      {6.4f, true, true, false, "5_lean_left"},  {7.4f, false, false, false, "6_coast"},
  };
  int frameNo = 0;
  float worstRoll = 0, mostRight = 0, mostLeft = 0, mostPitch = 0;
  for (const Beat& b : script) {
    // Set once per beat; the buttons stay as they are until the next beat changes them.
    Input::setButton("Accelerate", b.accelerate, InputSource::Scenario);
    Input::setButton("Steer Left", b.left, InputSource::Scenario);
    Input::setButton("Steer Right", b.right, InputSource::Scenario);
    // frameNo runs on across the beats, so each one starts where the last ended.
    while (static_cast<float>(frameNo) / 60.0f < b.until) {
      ++frameNo;
      bool last = static_cast<float>(frameNo) / 60.0f >= b.until;
      // Draws every eighth frame and the beat's last one, and reads pixels back only for the last,
      // which is the one saved.
      std::vector<uint8_t> px = frame(last || frameNo % 8 == 0, last);
      // The height of the body's sideways unit vector is the sine of its roll; the limit of 0.1
      // below is about 5.7°.
      worstRoll = std::max(worstRoll, std::abs((bikeObject->transform().rotation() * math::kRight).y));
      mostRight = std::max(mostRight, bike->lean());
      mostLeft = std::min(mostLeft, bike->lean());
      mostPitch = std::max(mostPitch, bike->pitch());
      vec3 onScreen = cam->worldToScreenPoint(bikeObject->transform().position() + vec3(0, 0.6f, 0));
      // z is the distance in front of the camera. It is asserted first because x and y mean
      // nothing for a point behind it.
      ASSERT_GT(onScreen.z, 2) << "frame " << frameNo;
      // At a width of 960 this allows 480 ± 288, and at a height of 540 the next check allows 270
      // ± 216.
      EXPECT_NEAR(onScreen.x, w / 2.0f, w * 0.3f) << "frame " << frameNo;
      EXPECT_NEAR(onScreen.y, h / 2.0f, h * 0.4f) << "frame " << frameNo;
      if (last) shot(px, b.shot);
    }
  }
  EXPECT_LT(worstRoll, 0.1f) << "the body stands the whole ride (over kerbs and ramps too); only the drawn bike leans";
  EXPECT_GT(mostPitch, 5) << "the launch lifted the front";
  // Right leans are positive and left ones negative. Both extremes start at 0, so a turn that
  // never happened fails its check.
  EXPECT_GT(mostRight, 15);
  EXPECT_LT(mostLeft, -15);
  EXPECT_GT(bikeObject->transform().position().z, -5) << "it rode off up the ground";
}

}  // namespace
