/*
 * Plays a scripted drive through the test ground scene with the real renderer in a hidden window,
 * and checks that the chase camera keeps the car in the picture and that the car does not roll.
 * The fixture opens the window first, then sets up the renderer, the modules, the content and the
 * engine's systems, and takes them down with the engine first and the window after the renderer.
 * Input goes in as held buttons, the engine advances by a sixtieth of a second, and the car's
 * position is projected through the main camera after that frame.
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
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/car/car_system.h"
#include "platform/packages/bike/module.h"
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
using namespace platform::car;

namespace {

class TestGroundDrive : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = 960;
    o.height = 540;
    o.hidden = true;
    // Without vsync the buffer swap does not wait for a display refresh, so the drive runs as fast
    // as the machine allows.
    o.vsync = false;
    // On a machine without a display the test is skipped, not failed. TearDown still runs then,
    // with no renderer made, which is why it tests that pointer.
    if (!window->open(o)) GTEST_SKIP() << "no display: " << window->error();
    // The size in real pixels can differ from the one asked for, on a high-density display for
    // example, so drawing and the screen checks use this one.
    window->drawableSize(w, h);
    App::setScreen({w, h, 96});
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
    std::string error;
    ASSERT_TRUE(canvases.init(error)) << error;
    // The callback captures the fixture, so TearDown clears it before the renderer goes.
    renderer->setOverlay([this](int cw, int ch) { canvases.render(cw, ch); });
    render::registerModule();
    ui::registerModule();
    input::registerModule();
    audio::registerModule();
    physics::registerModule();
    car::registerModule();
    bike::registerModule();  // the test ground's bike stands beside the car
    // Input, events, store and physics settings are shared by the whole process. Setting them here
    // keeps an earlier test from changing this drive.
    Input::reset();
    ui::EventSystem::reset();
    Store::use(nullptr);
    Physics::resetSettings();
    PhysicsSystem::interpolate = true;
    Assets::load(PRECINCT_CONTENT_DIR);
    engine->addSystem(&inputSystem, InputSystem::kOrder);
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&carSystem, CarSystem::kOrder);
  }
  void TearDown() override {
    Input::reset();
    engine.reset();
    PhysicsWorld::shutDown();
    if (renderer) renderer->setOverlay(nullptr);
    // The renderer goes before the window, because its GL resources need the window's context to
    // be released.
    renderer.reset();
    window.reset();
    Assets::clear();
  }
  // One frame; drawn in the window when asked (the camera checks need no pixels, and drawing
  // every frame of an eight-second drive on a software rasteriser costs the suite seconds).
  std::vector<uint8_t> frame(bool draw, bool read) {
    // The engine advances whether or not the frame is drawn, so leaving out drawing does not
    // change the drive.
    engine->frame(1.0 / 60.0);
    if (!draw) return {};
    renderer->render(w, h);
    std::vector<uint8_t> px;
    // Read before the swap, since the contents of the back buffer are undefined after it.
    if (read) px = renderer->readPixels(w, h);
    window->swap();
    return px;
  }
  void shot(const std::vector<uint8_t>& px, const std::string& name) {
    // Pictures are written when CAR_SHOTS names a directory. With it unset, getenv returns null
    // and nothing is saved.
    if (const char* dir = std::getenv("CAR_SHOTS")) writePng(std::string(dir) + "/" + name + ".png", w, h, px);
  }

  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  CanvasRenderer canvases;
  InputSystem inputSystem;
  PhysicsSystem physicsSystem;
  CarSystem carSystem;
  int w = 0, h = 0;
};

// Seconds from the start: what the driver's thumbs do.
struct Beat {
  // An end time counted from the start of the drive, not a length: the second beat runs from 1.0
  // to 3.4 s, which is 144 frames. The beats must therefore be in rising order.
  float until;
  bool accelerate, right, handbrake;
  const char* shot;
};

TEST_F(TestGroundDrive, ADriveOverTheRampAndIntoADriftKeepsTheCarInViewAndOnItsWheels) {
  scene_file::prepareFile(std::string(PRECINCT_CONTENT_DIR) + "/scenes/test_ground.yaml")();
  GameObject* carObject = GameObject::find("PlayerCar");
  ASSERT_NE(carObject, nullptr);
  auto* car = carObject->getComponent<CarController>();
  auto* ai = GameObject::find("PatrolCar")->getComponent<CarAIDriver>();
  ASSERT_NE(car, nullptr);
  const Beat script[] = {
      {1.0f, false, false, false, "1_start"},    {3.4f, true, false, false, "2_ramp"},
      {4.4f, true, false, false, "3_air"},       {5.6f, true, true, false, "4_turn"},
      {6.6f, false, true, true, "5_drift"},      {8.0f, true, false, false, "6_out"},
  };
  int frameNo = 0;
  float lowestUp = 1;
  for (const Beat& b : script) {
    // Each beat sets the three buttons to true or false, so a button held in one beat is released
    // by the next unless that asks for it too.
    Input::setButton("Accelerate", b.accelerate, InputSource::Scenario);
    Input::setButton("Steer Right", b.right, InputSource::Scenario);
    Input::setButton("Handbrake", b.handbrake, InputSource::Scenario);
    while (static_cast<float>(frameNo) / 60.0f < b.until) {
      ++frameNo;
      bool last = static_cast<float>(frameNo) / 60.0f >= b.until;
      // The frame that reaches the end of the beat is drawn and read back for its picture. Of the
      // others, one in eight is drawn without reading: in the first beat 8, 16 and so on to 56,
      // then frame 60 as the last.
      std::vector<uint8_t> px = frame(last || frameNo % 8 == 0, last);
      lowestUp = std::min(lowestUp, (carObject->transform().rotation() * math::kUp).y);
      // The chase camera keeps the car near the middle of the picture, in front of it.
      vec3 onScreen = Camera::main()->worldToScreenPoint(carObject->transform().position());
      // z is the depth in front of the camera. This check stops the test, as the x and y of a
      // point behind the camera would mean nothing.
      ASSERT_GT(onScreen.z, 2) << "frame " << frameNo;
      // With a drawable of 960 by 540 the car must stay between x = 192 and 768, and between y =
      // 54 and 486.
      EXPECT_NEAR(onScreen.x, w / 2.0f, w * 0.3f) << "frame " << frameNo;
      EXPECT_NEAR(onScreen.y, h / 2.0f, h * 0.4f) << "frame " << frameNo;
      if (last) shot(px, b.shot);
    }
  }
  // The value is the cosine of the tilt, so 0.5 allows up to 60° at the worst moment of the drive.
  EXPECT_GT(lowestUp, 0.5f) << "over the ramp and through the drift without rolling";
  EXPECT_GT(ai->nodesVisited(), 0) << "the patrol car laps its route meanwhile";
  EXPECT_GT(carObject->transform().position().z, 10) << "it went up the ramp's way";
}

}  // namespace
