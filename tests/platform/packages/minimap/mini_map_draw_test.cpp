// What the mini-map draws: its layout inside its circle, turned with the target, and nothing
// outside the circle.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/packages/minimap/mini_map.h"
#include "platform/packages/minimap/module.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/module.h"
#include "tests/platform/render/gl_fixture.h"

using namespace platform;
using precinct_test::near;

namespace {

// A 160-pixel map centred at (160, 120) showing 40 m to the rim (2 pixels a metre), over a
// pavement that covers everything and a road along Z through the target.
class MiniMapDraw : public precinct_test::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    render::registerModule();
    ui::registerModule();
    minimap::registerModule();
    Assets::clear();
    Assets::addMaterial({"road_lane", {1, 1, 1, 1}, "", {0, 0, 0, 1}, "", {1, 1}, {0, 0}, "", ""});
    Assets::addMaterial({"pavement", {1, 1, 1, 1}, "", {0, 0, 0, 1}, "", {1, 1}, {0, 0}, "", ""});
    std::string error;
    ASSERT_TRUE(canvases.init(error)) << error;
    renderer->setOverlay([this](int w, int h) { canvases.render(w, h); });
    scene_file::buildFromString(R"(
objects:
  - name: Player
    id: player
  - name: Ground
    scale: [1000, 0.1, 1000]
    components: [{type: MeshRenderer, mesh: Box, materials: ["material:pavement"], static: true}]
  - name: Road
    scale: [8, 0.1, 1000]
    components: [{type: MeshRenderer, mesh: Box, materials: ["material:road_lane"], static: true}]
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Map
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0.5, 0.5], anchoredPosition: [160, 120], sizeDelta: [160, 160]}
        components:
          - {type: MiniMap, target: "@player", range: 40, blockColour: [0, 0, 1, 1], roadColour: [1, 0, 0, 1]}
)");
    frames(1);
  }
  void TearDown() override {
    renderer->setOverlay(nullptr);
    GlTest::TearDown();
  }
  // The pixel at (dx, dy) from the map's centre, y up.
  std::array<int, 4> fromCentre(const std::vector<uint8_t>& px, float dx, float dy) const {
    int x = static_cast<int>(std::lround(160 + dx)), y = static_cast<int>(std::lround(120 + dy));
    return pixel(px, x, height - 1 - y);
  }
  CanvasRenderer canvases;
};

TEST_F(MiniMapDraw, RoadsAndBlocksShowInsideTheCircleAndNothingOutsideIt) {
  auto px = draw();
  EXPECT_TRUE(near(fromCentre(px, 0, 0), {255, 0, 0})) << "the road under the target";
  EXPECT_TRUE(near(fromCentre(px, 0, 70), {255, 0, 0})) << "the road runs ahead (north, up)";
  EXPECT_TRUE(near(fromCentre(px, 0, -70), {255, 0, 0}));
  EXPECT_TRUE(near(fromCentre(px, 30, 0), {0, 0, 255})) << "the pavement beside it";
  EXPECT_TRUE(near(fromCentre(px, 52, 52), {0, 0, 255})) << "inside the circle on the diagonal (73 of 80)";
  // The map's square corners lie outside its circle: the pavement that covers them in the
  // world does not show there, nor past the square.
  for (auto [dx, dy] : {std::pair{62.f, 62.f}, {-62.f, 62.f}, {62.f, -62.f}, {-62.f, -62.f}, {0.f, 84.f}, {0.f, -84.f}})
    EXPECT_TRUE(near(fromCentre(px, dx, dy), {0, 0, 0})) << dx << ", " << dy;
}

TEST_F(MiniMapDraw, TheDrawnMapTurnsWithTheTarget) {
  GameObject::find("Player")->transform().setEulerAngles({0, 45, 0});  // facing north-east
  frames(1);
  auto px = draw();
  // North now lies 45 degrees to the left of up: the road runs from top-left to bottom-right.
  EXPECT_TRUE(near(fromCentre(px, -35, 35), {255, 0, 0}));
  EXPECT_TRUE(near(fromCentre(px, 35, -35), {255, 0, 0}));
  EXPECT_TRUE(near(fromCentre(px, 0, 50), {0, 0, 255})) << "straight up is beside the road now";
}

}  // namespace
