// The fight yard drawn through the player's view at three moments: a gunman firing at the
// player, the first one down as a ragdoll, and the last kill's slow motion under its tint. Set
// PRECINCT_FIGHT_SHOTS=DIR to keep the pictures.
#include <cstdlib>
#include <memory>

#include "game/npc/npc_attack.h"
#include "platform/app/app.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/window/gl_window.h"
#include "tests/game/npc/fight_yard_fixture.h"

using namespace platform;

namespace {

class FightYardLook : public fight_yard::FightYard {
 protected:
  void beforeScene() override {
    window = std::make_unique<window::GlWindow>();
    window::GlWindow::Options o;
    o.width = 640;
    o.height = 360;
    o.hidden = true;
    o.vsync = false;
    if (!window->open(o)) GTEST_SKIP() << "no display for GL tests: " << window->error();
    window->drawableSize(width, height);
    App::setScreen({width, height, 96});
    renderer = std::make_unique<GlRenderer>();
    ASSERT_TRUE(renderer->init()) << renderer->error();
    std::string error;
    ASSERT_TRUE(canvases.init(error)) << error;
    renderer->setOverlay([this](int w, int h) { canvases.render(w, h); });
    RenderSettings::reset();
  }
  void TearDown() override {
    FightYard::TearDown();
    renderer.reset();
    window.reset();
  }
  std::vector<uint8_t> shot(const std::string& name) {
    renderer->render(width, height);
    auto px = renderer->readPixels(width, height);
    if (const char* dir = std::getenv("PRECINCT_FIGHT_SHOTS")) writePng(std::string(dir) + "/" + name + ".png", width, height, px);
    return px;
  }
  // The first row (from the top of the picture) with jacket-red pixels in its middle third, -1
  // with none: how high the gangster ahead reaches.
  int topOfRed(const std::vector<uint8_t>& px) const {
    for (int y = 0; y < height; ++y)
      for (int x = width / 3; x < 2 * width / 3; ++x) {
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        if (px[i] > 90 && px[i] > 3 * px[i + 1] && px[i] > 3 * px[i + 2]) return y;
      }
    return -1;
  }
  // Mean of blue minus red over the picture: the slow-motion tint is a cool blue.
  double coolness(const std::vector<uint8_t>& px) const {
    double sum = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) sum += static_cast<double>(px[i + 2]) - px[i];
    return sum / static_cast<double>(px.size() / 4);
  }

  std::unique_ptr<window::GlWindow> window;
  std::unique_ptr<GlRenderer> renderer;
  CanvasRenderer canvases;
  int width = 640, height = 360;
};

TEST_F(FightYardLook, AFightARagdollAndTheSlowMotionFinale) {
  game::CharacterDamage* first = gunman("Gunman1");
  game::CharacterDamage* second = gunman("Gunman2");
  ASSERT_TRUE(turnUntilOnTarget(0.5f));
  // Wait for a gunman's shot: its tracer and muzzle flash are on screen for that frame.
  auto* attack = first->getComponent<game::NPCAttack>();
  float last = attack->shootStartTime;
  for (int i = 0; i < 120 && attack->shootStartTime == last; ++i) frames(1);
  std::vector<uint8_t> fight = shot("fight_yard_fight");
  const int standing = topOfRed(fight);
  ASSERT_GE(standing, 0) << "the gunman ahead";
  ASSERT_LT(standing, height / 2) << "standing, his jacket above the middle of the view";

  ASSERT_TRUE(fireUntil([&] { return first->hitPoints <= 0; }));
  seconds(1.2);
  const int fallen = topOfRed(shot("fight_yard_ragdoll"));
  EXPECT_GT(fallen, standing + 20) << "the body has gone down";

  axis("Mouse X", 1);
  frames(4);
  ASSERT_TRUE(turnUntilOnTarget(0.5f));
  ASSERT_TRUE(fireUntil([&] { return second->hitPoints <= 0; }));
  frames(20);  // a third of a second of real time into the slow motion
  ASSERT_FLOAT_EQ(Time::timeScale(), 0.05f);
  std::vector<uint8_t> finale = shot("fight_yard_finale");
  EXPECT_GT(coolness(finale), coolness(fight) + 10) << "tinted while the time crawls";
}

}  // namespace
