// The firing ground drawn through the player's view. Set PRECINCT_SHOOTER_SHOTS=DIR to keep the
// pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/app/app.h"
#include "platform/audio/module.h"
#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/module.h"
#include "platform/render/render_settings.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/module.h"
#include "platform/window/gl_window.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

using namespace platform;
using precinct_test::ShooterTest;

namespace {

// Loads the shipped scene into a hidden GL window and measures the rendered pixels, so the zoom is
// judged by what reaches the screen and not by a field-of-view value.
class FiringGroundLook : public ShooterTest {
 protected:
  // The window is opened before the renderer is initialised, because GL calls need a current
  // context. On a machine without a display the skip leaves here early, with the renderer still
  // null.
  void SetUp() override {
    ShooterTest::SetUp();
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = 640;
    o.height = 360;
    o.hidden = true;
    o.vsync = false;
    if (!window->open(o)) GTEST_SKIP() << "no display for GL tests: " << window->error();
    // The drawable can differ from the 640 by 360 asked for, so width and height are overwritten
    // with the real pixel size that the screen, the rendering and the pixel indexing all share.
    window->drawableSize(width, height);
    App::setScreen({width, height, 96});
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
    render::registerModule();
    ui::registerModule();
    audio::registerModule();
    engine->addSystem(&inputSystem, InputSystem::kOrder);
    RenderSettings::reset();
    std::ifstream in(PRECINCT_CONTENT_DIR "/scenes/firing_ground.yaml");
    std::stringstream text;
    text << in.rdbuf();
    scene_file::buildFromString(text.str(), "firing_ground.yaml");
    GameObject* go = GameObject::find("Player");
    player = go->getComponent<ShooterPlayer>();
    walker = go->getComponent<PlayerWalker>();
    weapons = go->getComponent<WeaponSet>();
    seconds(0.6f);
  }
  // Runs after a skipped SetUp too, where resetting the null renderer does nothing. The renderer
  // goes before the window, as its GL objects need the window's context.
  void TearDown() override {
    Input::reset();
    ShooterTest::TearDown();
    renderer.reset();
    window.reset();
  }
  std::vector<uint8_t> shot(const std::string& name) {
    renderer->render(width, height);
    auto px = renderer->readPixels(width, height);
    if (const char* dir = std::getenv("PRECINCT_SHOOTER_SHOTS")) writePng(std::string(dir) + "/" + name + ".png", width, height, px);
    return px;
  }
  // How many pixels wide the police-blue run through the middle of the screen is (the target
  // straight ahead).
  int targetWidth(const std::vector<uint8_t>& px) const {
    // Four bytes a pixel, red first. Blue must be bright, over twice the red and more than 30
    // above the green: (20, 50, 100) passes, while the greyer (60, 60, 100) fails because 100 is
    // not above 120.
    auto blueAt = [&](int x) {
      std::size_t i = (static_cast<std::size_t>(height / 2) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
      return px[i + 2] > 60 && px[i + 2] > 2 * px[i] && px[i + 2] > px[i + 1] + 30;
    };
    if (!blueAt(width / 2)) return 0;
    int left = width / 2, right = width / 2;
    while (left > 0 && blueAt(left - 1)) --left;
    while (right < width - 1 && blueAt(right + 1)) ++right;
    // Both ends are blue pixels themselves, hence the 1: a run from 310 to 329 is 20 wide.
    return right - left + 1;
  }
  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  InputSystem inputSystem;
  int width = 640, height = 360;
};

TEST_F(FiringGroundLook, TheSniperScopeMagnifiesTheTargetAhead) {
  walker->setLook(0, 0);
  frames(2);
  const int hip = targetWidth(shot("firing_ground_hip"));
  ASSERT_GT(hip, 3);
  weapons->armEntry(6);
  seconds(weapons->drawTime + 0.05f);
  Input::setButton("Zoom", true, InputSource::Scenario);
  seconds(0.6f);
  // Aims straight ahead again just before the picture, since the view may have drifted while the
  // zoom settled and targetWidth returns 0 when the middle pixel is off the target.
  walker->setLook(0, 0);
  frames(1);
  const int scoped = targetWidth(shot("firing_ground_scoped"));
  // 65° down to 12° of view: tan(32.5°) / tan(6°) ≈ 6 times as wide (less the scope's drift).
  EXPECT_GT(scoped, 4 * hip) << "hip " << hip << " px, scoped " << scoped << " px";
  // The band leaves room around the expected 6 times: a target 10 px wide from the hip must
  // measure 41 to 79 px through the scope.
  EXPECT_LT(scoped, 8 * hip) << "hip " << hip << " px, scoped " << scoped << " px";
}

}  // namespace
