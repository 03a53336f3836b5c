// The mini-map follows its target, turns with it, reads the city's layout from the scene and
// shows its markers' icons where they belong, and only while they are meant to show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/packages/minimap/mini_map.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/packages/minimap/module.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// A 200-unit map (radius 100) showing 50 m to the rim: 2 units a metre.
class MiniMapTest : public precinct_test::EngineTest {
 protected:
  // The modules are registered before the scene text is built, because that text names their
  // component types. No frame runs here, so each test sets up its own objects first and then calls
  // frames(1) before reading icons or the layout.
  void SetUp() override {
    EngineTest::SetUp();
    render::registerModule();
    ui::registerModule();
    minimap::registerModule();
    Assets::clear();
    Assets::addMaterial({"road_lane", {1, 1, 1, 1}, "", {0, 0, 0, 1}, "", {1, 1}, {0, 0}, "", ""});
    // The road covers x from -4 to 4 and z from 20 to 40, with its centre 30 m north of the
    // player, who starts at the origin. The layout test's expected numbers come from these.
    scene_file::buildFromString(R"(
objects:
  - name: Player
    id: player
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Map
        rect: {anchorMin: [0, 1], anchorMax: [0, 1], pivot: [0, 1], anchoredPosition: [10, -10], sizeDelta: [200, 200]}
        components: [{type: MiniMap, target: "@player", range: 50, markerSize: 20}]
  - name: Road
    position: [0, -0.05, 30]
    scale: [8, 0.1, 20]
    components: [{type: MeshRenderer, mesh: Box, materials: ["material:road_lane"], static: true}]
)");
    map = GameObject::find("/Canvas/Map")->getComponent<MiniMap>();
    player = GameObject::find("Player");
  }
  // The kind is set after the marker is added but before a frame has run, so the first update
  // already sees it. A test that needs other marker settings, such as clampToRim, changes them in
  // the same gap.
  GameObject* markerAt(vec3 p, MarkerKind kind = MarkerKind::Enemy) {
    GameObject* o = GameObject::create("Thing");
    o->transform().setPosition(p);
    o->addComponent<MiniMapMarker>()->kind = kind;
    return o;
  }
  GameObject* icon(GameObject* marked) { return map->iconOf(*marked->getComponent<MiniMapMarker>()); }
  // There is no null check here, so a test first asserts iconShown() for the same object.
  vec2 iconAt(GameObject* marked) { return icon(marked)->getComponent<ui::RectTransform>()->anchoredPosition; }
  // A missing icon and an inactive one both count as not shown. A test that must tell destroyed
  // from hidden needs its own reference to the icon.
  bool iconShown(GameObject* marked) {
    GameObject* i = icon(marked);
    return i && i->activeInHierarchy();
  }
  MiniMap* map = nullptr;
  GameObject* player = nullptr;
};

void expectNear(vec2 got, vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.05f) << what;
  EXPECT_NEAR(got.y, want.y, 0.05f) << what;
}

TEST_F(MiniMapTest, AMarkerShowsWhereItIsFromTheTargetAsTheMapTurns) {
  struct Case {
    const char* what;
    float yaw;
    bool northUp;
    vec3 world;
    // Expected offset from the map's centre in map units, x right and y up. Facing south-west, the
    // point (-10, -10) is 14.142 m straight ahead, and at 2 units a metre that gives (0, 28.2843).
    vec2 onMap;
  };
  const Case cases[] = {
      {"ahead, facing north", 0, false, {0, 0, 20}, {0, 40}},
      {"behind, facing north", 0, false, {0, 0, -20}, {0, -40}},
      {"right, facing north", 0, false, {20, 0, 0}, {40, 0}},
      {"left, facing north", 0, false, {-20, 0, 0}, {-40, 0}},
      {"ahead, facing east", 90, false, {20, 0, 0}, {0, 40}},
      {"behind, facing east", 90, false, {-20, 0, 0}, {0, -40}},
      {"right, facing east", 90, false, {0, 0, -20}, {40, 0}},
      {"left, facing east", 90, false, {0, 0, 20}, {-40, 0}},
      {"ahead, facing south-west", -135, false, {-10, 0, -10}, {0, 28.2843f}},
      {"east on a north-up map, facing east", 90, true, {20, 0, 0}, {40, 0}},
      {"north on a north-up map, facing east", 90, true, {0, 0, 20}, {0, 40}},
  };
  // One marker serves all the cases, so each case after the first also checks that an existing
  // icon is moved.
  GameObject* thing = markerAt({0, 0, 0});
  for (const Case& c : cases) {
    // The target moves too: the map centres on it.
    player->transform().setPosition({100, 0, -50});
    player->transform().setEulerAngles({0, c.yaw, 0});
    thing->transform().setPosition(vec3(100, 0, -50) + c.world);
    map->northUp = c.northUp;
    frames(1);
    // This must be an ASSERT: the next line follows the icon pointer, which may be null when
    // nothing is shown.
    ASSERT_TRUE(iconShown(thing)) << c.what;
    expectNear(iconAt(thing), c.onMap, c.what);
    // A north-up map reports 0 whatever the target's yaw. Otherwise the heading keeps the sign of
    // the yaw, so -135 is expected back as -135 and not 225.
    EXPECT_NEAR(map->heading(), c.northUp ? 0 : c.yaw, 0.01f) << c.what;
  }
}

TEST_F(MiniMapTest, TheLayoutTurnsWithTheTargetAndFollowsIt) {
  frames(1);
  ASSERT_EQ(map->layoutPieces(), 1) << "the road, read from the scene";
  // The road's centre is 30 m north: ahead while facing north, on the left facing east.
  expectNear(map->mapPoint({0, 0, 30}), {0, 60}, "facing north");
  GameObject* piece = GameObject::find("/Canvas/Map/Layout/Turn/Offset/Piece");
  ASSERT_NE(piece, nullptr);
  auto* rt = piece->getComponent<ui::RectTransform>();
  // Measuring from the map's own centre cancels its 10-unit inset from the canvas corner. The
  // rectangles are read afresh on each call, so the same lambda serves after every turn and move.
  auto centreOnMap = [&] {
    ui::Rect r = rt->screenRect();
    ui::Rect m = map->getComponent<ui::RectTransform>()->screenRect();
    return r.centre() - m.centre();
  };
  expectNear(centreOnMap(), {0, 60}, "the drawn road, facing north");
  EXPECT_NEAR(rt->screenRect().width(), 16, 0.1f) << "8 m wide";
  player->transform().setEulerAngles({0, 90, 0});
  frames(1);
  expectNear(centreOnMap(), {-60, 0}, "the drawn road, facing east");
  // After the quarter turn the road's 8 m width is measured vertically, so the 16 units move from
  // width to height.
  EXPECT_NEAR(rt->screenRect().height(), 16, 0.1f) << "it lies across the map now";
  player->transform().setPosition({0, 0, 30});
  frames(1);
  expectNear(centreOnMap(), {0, 0}, "the target stands on it");
  // The yaw of 90 from above still holds, so height is still the road's width. Halving the range
  // gives 100 / 25 = 4 units a metre, and 8 m becomes 32.
  map->setRange(25);
  frames(1);
  EXPECT_NEAR(rt->screenRect().height(), 32, 0.1f) << "zoomed in twice as far";
}

TEST_F(MiniMapTest, AMarkerVanishesWhenDisabledOrHiddenAndComesBack) {
  GameObject* thing = markerAt({0, 0, 20});
  auto* marker = thing->getComponent<MiniMapMarker>();
  frames(1);
  ASSERT_TRUE(iconShown(thing));
  marker->setEnabled(false);
  // Checked before another frame runs, so the icon must go off in the call itself and not at the
  // map's next update. The check after the frame then proves that the update does not bring it
  // back. Reappearing is tested less strictly, after a frame.
  EXPECT_FALSE(iconShown(thing)) << "gone in the same frame";
  frames(1);
  EXPECT_FALSE(iconShown(thing));
  marker->setEnabled(true);
  frames(1);
  EXPECT_TRUE(iconShown(thing));
  marker->hide();
  EXPECT_FALSE(iconShown(thing)) << "hide() is at once too";
  frames(1);
  EXPECT_FALSE(iconShown(thing));
  marker->show();
  frames(1);
  EXPECT_TRUE(iconShown(thing));
  thing->setActive(false);
  EXPECT_FALSE(iconShown(thing)) << "a hidden object has no icon";
  thing->setActive(true);
  frames(1);
  EXPECT_TRUE(iconShown(thing));
}

TEST_F(MiniMapTest, ARemovedMarkerIsGoneAtOnce) {
  GameObject* thing = markerAt({0, 0, 20});
  GameObject* other = markerAt({0, 0, -20});
  frames(1);
  // The icon is fetched before the removal because icon() looks it up through the marker
  // component, which getComponent no longer returns afterwards.
  GameObject* shownIcon = icon(thing);
  ASSERT_TRUE(shownIcon && shownIcon->activeInHierarchy());
  // The raw pointer is good until the next frame, when the icon is destroyed. The Ref outlives
  // that and turns false, so it is what the later check reads.
  Ref<GameObject> iconRef(shownIcon);
  thing->getComponent<MiniMapMarker>()->removeImmediately();
  EXPECT_EQ(thing->getComponent<MiniMapMarker>(), nullptr) << "no longer found on its object";
  EXPECT_FALSE(shownIcon->activeInHierarchy()) << "its icon is off this very frame";
  frames(1);
  EXPECT_FALSE(iconRef) << "and destroyed";
  EXPECT_TRUE(iconShown(other)) << "the others stay";
  EXPECT_EQ(thing->getComponent<MiniMapMarker>(), nullptr);
}

TEST_F(MiniMapTest, OutOfRangeMarkersStayOnTheRimOrHide) {
  // At 200 m this is far beyond the 50 m range, and it keeps the default clampToRim, so it should
  // hide.
  GameObject* far = markerAt({0, 0, 200});
  GameObject* pinned = markerAt({-300, 0, 0}, MarkerKind::Objective);
  pinned->getComponent<MiniMapMarker>()->clampToRim = true;
  frames(1);
  EXPECT_FALSE(iconShown(far)) << "out of range and not clamped";
  ASSERT_TRUE(iconShown(pinned));
  // Unclamped, 300 m west would be 600 units out. The limit is 100 - 20 / 2 = 90, which keeps the
  // whole 20-unit icon inside the circle while its direction stays true.
  expectNear(iconAt(pinned), {-90, 0}, "on the rim (radius 100 less half the icon) towards the west");
  // 45 m is 90 units, the same distance as the clamped icon, but here it is the marker's real
  // place.
  far->transform().setPosition({0, 0, 45});
  frames(1);
  EXPECT_TRUE(iconShown(far)) << "in range again";
  expectNear(iconAt(far), {0, 90}, "45 m north");
}

TEST_F(MiniMapTest, ThePlayerIconPointsTheWayItsObjectFaces) {
  GameObject* car = markerAt({0, 0, 10}, MarkerKind::Vehicle);
  car->transform().setEulerAngles({0, 90, 0});  // driving east
  frames(1);
  // The target faces north, so east is to the right: the arrow turns 90 degrees clockwise.
  EXPECT_NEAR(std::fmod(icon(car)->transform().localEulerAngles().z + 360, 360.0f), 270, 0.1f);
  // The icon's angle is the target's yaw less the object's: 0 - 90 = -90 before, which adding 360
  // and taking fmod reads as 270, and 90 - 90 = 0 now.
  player->transform().setEulerAngles({0, 90, 0});
  frames(1);
  EXPECT_NEAR(std::fmod(icon(car)->transform().localEulerAngles().z + 360, 360.0f), 0, 0.1f) << "both face east: up";
}

}  // namespace
