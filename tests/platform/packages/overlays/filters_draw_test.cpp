// What the filters draw: the scope is black outside its circle and clear inside; the hurt flash
// reddens the edges and leaves the middle clear.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/packages/overlays/hurt_flash.h"
#include "platform/packages/overlays/module.h"
#include "platform/packages/overlays/scope_vignette.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/module.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;
using precinct_test::near;

namespace {

// A white screen (320 x 240) under the filters; the scope's circle is half the height across
// (radius 60 round the middle, 160, 120).
class FiltersDraw : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    // A skip in the base SetUp() only returns from that function, so it must be checked before
    // anything uses the renderer.
    if (IsSkipped()) return;
    render::registerModule();
    ui::registerModule();
    overlays::registerModule();
    std::string error;
    ASSERT_TRUE(canvases.init(error)) << error;
    // The callback holds this fixture, and the canvases are drawn through it on top of the
    // renderer's own image.
    renderer->setOverlay([this](int w, int h) { canvases.render(w, h); });
    // Later siblings draw over earlier ones, so the white World image comes first and both filters
    // lie on it.
    scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: World
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: Image}]
      - name: Scope
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: ScopeVignette, circleSize: 0.5, softness: 1}]
      - name: Hurt
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: HurtFlash, intensity: 1, colour: [1, 0, 0, 1]}]
)");
    frames(1);
  }
  void TearDown() override {
    // Removed before the base class tears down the renderer, so that the callback cannot run on
    // canvases that are going away.
    renderer->setOverlay(nullptr);
    GlTest::TearDown();
  }
  // Turns the row round: y = 5 of 240 reads row 234 of the buffer.
  std::array<int, 4> at(const std::vector<uint8_t>& px, int x, int y) const { return pixel(px, x, height - 1 - y); }
  CanvasRenderer canvases;
};

TEST_F(FiltersDraw, TheScopeIsBlackOutsideItsCircleAndClearInside) {
  auto* scope = GameObject::find("/Canvas/Scope")->getComponent<ScopeVignette>();
  EXPECT_TRUE(near(at(draw(), 5, 5), {255, 255, 255})) << "hidden: the screen as it is";
  scope->show();
  frames(1);
  auto px = draw();
  EXPECT_TRUE(near(at(px, 160, 120), {255, 255, 255})) << "the middle";
  // The checks stay 4 pixels or so off the radius of 60, at 56 and 64, to leave the softened rim
  // out.
  EXPECT_TRUE(near(at(px, 160 + 56, 120), {255, 255, 255})) << "just inside the rim";
  EXPECT_TRUE(near(at(px, 160, 120 - 56), {255, 255, 255}));
  // 40 each way is 40 × √2 = 56.6 from the middle. A square opening of the same size would also be
  // clear here, but not black at the 45, 45 point below.
  EXPECT_TRUE(near(at(px, 160 + 40, 120 + 40), {255, 255, 255})) << "the diagonal, 57 out";
  EXPECT_TRUE(near(at(px, 160 + 64, 120), {0, 0, 0})) << "just outside";
  EXPECT_TRUE(near(at(px, 160 + 45, 120 + 45), {0, 0, 0})) << "the diagonal, 64 out";
  EXPECT_TRUE(near(at(px, 160, 120 + 64), {0, 0, 0}));
  // The four corners, and two points 100 pixels left and right of the middle, make sure the black
  // reaches the edges of the screen.
  for (auto [x, y] : {std::pair{2, 2}, {317, 2}, {2, 237}, {317, 237}, {60, 120}, {260, 120}})
    EXPECT_TRUE(near(at(px, x, y), {0, 0, 0})) << x << ", " << y;
  scope->hide();
  frames(1);
  EXPECT_TRUE(near(at(draw(), 5, 5), {255, 255, 255})) << "hidden again";
}

TEST_F(FiltersDraw, TheHurtFlashReddensTheEdgesAndFades) {
  auto* hurt = GameObject::find("/Canvas/Hurt")->getComponent<HurtFlash>();
  hurt->flash();
  // A single frame, so the picture is taken while the pulse is still near full strength.
  frames(1);
  auto px = draw();
  auto corner = at(px, 3, 3), middle = at(px, 160, 120);
  // White already has full red, so the tint shows in the green that is lost: under 80 where it was
  // 255.
  EXPECT_GT(corner[0], 200);
  EXPECT_LT(corner[1], 80) << "red at the corner";
  EXPECT_TRUE(near(middle, {255, 255, 255})) << "clear in the middle";
  // 40 frames are 0.67 s at 60 a second.
  frames(40);  // past its 0.6 s
  EXPECT_TRUE(near(at(draw(), 3, 3), {255, 255, 255})) << "faded away";
}

}  // namespace
