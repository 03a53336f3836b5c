#include "platform/core/assets.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/text.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;
using precinct_test::near;

namespace {

// Overlay canvases at one canvas unit per pixel (320 x 240), so positions in the scene data are
// the pixels checked below (y up from the bottom; pixel rows count down from the top).
class CanvasRender : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    render::registerModule();
    ui::registerModule();
    Assets::clear();
    Assets::addSprite({"button", {100, 40}, "rounded", {0, 0, 1, 1}, 12, ""});
    Assets::addSprite({"dot", {40, 40}, "circle", {1, 1, 1, 1}, 0, ""});
    Assets::addSprite({"star", {60, 60}, "glyph", {1, 1, 0, 1}, 0, "★"});
    std::string error;
    ASSERT_TRUE(canvases.init(error)) << error;
    renderer->setOverlay([this](int w, int h) { canvases.render(w, h); });
  }
  void TearDown() override {
    renderer->setOverlay(nullptr);
    GlTest::TearDown();
  }
  void build(const std::string& children) {
    scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
)" + children);
  }
  // The pixel at screen point (x, y) with y up from the bottom, as the scene data places things.
  std::array<int, 4> screen(const std::vector<uint8_t>& px, int x, int y) const { return pixel(px, x, height - 1 - y); }
  CanvasRender() : canvases() {}
  CanvasRenderer canvases;
};

TEST_F(CanvasRender, ImagesDrawTheirSpriteShapeAndColour) {
  build(R"(
      - name: Button
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [20, 20], sizeDelta: [100, 40]}
        components: [{type: Image, sprite: "sprite:button"}]
      - name: Dot
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [200, 100], sizeDelta: [40, 40]}
        components: [{type: Image, sprite: "sprite:dot", colour: [1, 0, 0]}]
      - name: Plain
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [200, 20], sizeDelta: [20, 20]}
        components: [{type: Image, colour: [0, 1, 0]}]
)");
  auto px = draw();
  EXPECT_TRUE(near(screen(px, 70, 40), {0, 0, 255}));   // inside the button
  EXPECT_TRUE(near(screen(px, 21, 21), {0, 0, 0}));     // its rounded corner is cut away
  EXPECT_TRUE(near(screen(px, 20, 40), {0, 0, 255}));   // but its straight edge is not
  EXPECT_TRUE(near(screen(px, 220, 120), {255, 0, 0}));  // the circle's centre, tinted red
  EXPECT_TRUE(near(screen(px, 202, 102), {0, 0, 0}));   // outside the circle, inside its box
  EXPECT_TRUE(near(screen(px, 210, 30), {0, 255, 0}));  // no sprite: a plain rectangle
}

TEST_F(CanvasRender, FillAmountCanvasGroupAlphaAndHiddenElements) {
  build(R"(
      - name: Bar
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [0, 100], sizeDelta: [200, 20]}
        components: [{type: Image, colour: [1, 1, 1], imageType: Filled, fillMethod: Horizontal, fillAmount: 0.25}]
      - name: Faded
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [0, 0], sizeDelta: [100, 50]}
        components: [{type: CanvasGroup, alpha: 0.5}]
        children:
          - name: Panel
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
            components: [{type: Image, colour: [1, 0, 0]}]
      - name: Gone
        active: false
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [250, 0], sizeDelta: [50, 50]}
        components: [{type: Image, colour: [1, 1, 1]}]
)");
  auto px = draw();
  EXPECT_TRUE(near(screen(px, 25, 110), {255, 255, 255}));
  EXPECT_TRUE(near(screen(px, 75, 110), {0, 0, 0}));  // beyond a quarter of the bar
  EXPECT_TRUE(near(screen(px, 50, 25), {128, 0, 0}, 8));
  EXPECT_TRUE(near(screen(px, 275, 25), {0, 0, 0}));
  GameObject::find("Bar")->getComponent<ui::Image>()->setFillAmount(1);
  EXPECT_TRUE(near(screen(draw(), 190, 110), {255, 255, 255}));
}

TEST_F(CanvasRender, TextAndGlyphIconsPutInkInTheirRectangle) {
  build(R"(
      - name: Label
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [10, 150], sizeDelta: [300, 60]}
        components: [{type: Text, text: "PLAY", fontSize: 48, alignment: MiddleCenter, colour: [1, 1, 1]}]
      - name: Star
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [10, 10], sizeDelta: [60, 60]}
        components: [{type: Image, sprite: "sprite:star"}]
)");
  auto px = draw();
  auto ink = [&](int x0, int y0, int x1, int y1, std::array<int, 3> colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += near(screen(px, x, y), colour, 40) ? 1 : 0;
    return n;
  };
  // Centred text: ink in the middle of its box, none at the box's far left and right.
  EXPECT_GT(ink(100, 155, 220, 205, {255, 255, 255}), 300);
  EXPECT_EQ(ink(10, 150, 40, 210, {255, 255, 255}), 0);
  EXPECT_EQ(ink(280, 150, 310, 210, {255, 255, 255}), 0);
  // The star icon is yellow ink centred in its element, not a filled square.
  int star = ink(10, 10, 70, 70, {255, 255, 0});
  EXPECT_GT(star, 300);
  EXPECT_LT(star, 60 * 60 - 400);
  EXPECT_TRUE(near(screen(px, 40, 40), {255, 255, 0}, 40));

  // Changing the text changes the ink; an empty text draws nothing.
  GameObject::find("Label")->getComponent<ui::Text>()->setText("");
  px = draw();
  EXPECT_EQ(ink(100, 155, 220, 205, {255, 255, 255}), 0);
}

TEST_F(CanvasRender, WorldCanvasFollowsItsObjectThroughTheCamera) {
  scene_file::buildFromString(R"(
objects:
  - name: Env
    components: [{type: RenderEnvironment, ambientLight: [1, 1, 1]}]
  - name: Cam
    tag: MainCamera
    components: [{type: Camera, clearFlags: SolidColour, backgroundColour: [0, 0, 0]}]
  - name: HealthBar
    position: [0, 0, 10]
    scale: [0.01, 0.01, 0.01]
    components: [{type: Canvas, renderMode: WorldSpace}]
    rect: {sizeDelta: [200, 40]}
    children:
      - name: Fill
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: Image, colour: [0, 1, 0]}]
)");
  auto px = draw();
  EXPECT_TRUE(near(pixel(px, width / 2, height / 2), {0, 255, 0}));
  // 2 m wide at 10 m with a 60 degree view over 240 px: 120 px per 5.77 m, about 21 px each side.
  EXPECT_TRUE(near(pixel(px, width / 2 + 17, height / 2), {0, 255, 0}));
  EXPECT_TRUE(near(pixel(px, width / 2 + 25, height / 2), {0, 0, 0}));
  GameObject::find("HealthBar")->transform().setPosition({0, 0, -10});  // behind the camera
  EXPECT_TRUE(near(pixel(draw(), width / 2, height / 2), {0, 0, 0}));
}

TEST_F(CanvasRender, AMaskClipsWhatItsChildrenDrawToItsRectangle) {
  // A 100 x 100 viewport at (20, 20); its card reaches 60 pixels past its right edge, and a
  // label inside the card is wholly past it. A sibling after the viewport is not clipped.
  build(R"(
      - name: Viewport
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [20, 20], sizeDelta: [100, 100]}
        components: [{type: Image, colour: [0, 0, 1]}, {type: RectMask}]
        children:
          - name: Card
            rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [60, 20], sizeDelta: [100, 60]}
            components: [{type: Image, colour: [1, 0, 0]}]
            children:
              - name: Label
                rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [50, 0], sizeDelta: [50, 60]}
                components: [{type: Text, text: "##", fontSize: 40, colour: [1, 1, 1]}]
      - name: After
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [200, 150], sizeDelta: [50, 50]}
        components: [{type: Image, colour: [0, 1, 0]}]
)");
  auto inkBetween = [&](const std::vector<uint8_t>& px, int x0, int x1) {
    int ink = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = 40; y < 100; ++y)
        if (screen(px, x, y)[0] > 128 || screen(px, x, y)[1] > 128) ++ink;
    return ink;
  };
  auto px = draw();
  EXPECT_TRUE(near(screen(px, 100, 70), {255, 0, 0}));   // the card inside the viewport
  EXPECT_TRUE(near(screen(px, 119, 70), {255, 0, 0}));   // up to its edge
  EXPECT_TRUE(near(screen(px, 121, 70), {0, 0, 0}));     // and not a pixel past it
  EXPECT_TRUE(near(screen(px, 150, 70), {0, 0, 0}));
  EXPECT_EQ(inkBetween(px, 121, 180), 0) << "the label past the edge is clipped too";
  EXPECT_TRUE(near(screen(px, 30, 30), {0, 0, 255}));    // the viewport itself draws
  EXPECT_TRUE(near(screen(px, 225, 175), {0, 255, 0}));  // so does what comes after it
  // Without the mask the card and its label show past the viewport.
  GameObject::find("/Canvas/Viewport")->getComponent<ui::RectMask>()->setEnabled(false);
  px = draw();
  EXPECT_TRUE(near(screen(px, 125, 70), {255, 0, 0}));
  EXPECT_GT(inkBetween(px, 130, 180), 0);
}

}  // namespace
