#include <gtest/gtest.h>

#include "platform/app/app.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/canvas.h"
#include "platform/ui/module.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/engine_test.h"

using namespace platform;
using namespace platform::ui;

namespace {

class Layout : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    render::registerModule();
    ui::registerModule();
    App::setScreen({1280, 720, 96});
  }
  RectTransform& rt(const char* path) { return *GameObject::find(path)->getComponent<RectTransform>(); }
};

void expectRect(const Rect& r, vec2 min, vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.max.x, max.x, 1e-3f);
  EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST_F(Layout, AnchorsPivotAndOffsetsPlaceElementsOnTheScreenBottomLeftOrigin) {
  // Reference 640x360 on a 1280x720 screen: every canvas unit is two pixels.
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, referenceResolution: [640, 360]}]
    children:
      - name: TopRight
        rect: {anchorMin: [1, 1], anchorMax: [1, 1], pivot: [1, 1], anchoredPosition: [-10, -20], sizeDelta: [100, 50]}
        children:
          - name: Stretch
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [-20, -10]}
      - name: Centre
        scale: [0.5, 0.5, 1]
        rect: {sizeDelta: [200, 100], anchoredPosition: [0, 0]}
      - name: BottomBar
        rect: {anchorMin: [0, 0], anchorMax: [1, 0], pivot: [0.5, 0], sizeDelta: [0, 40]}
)");
  EXPECT_FLOAT_EQ(GameObject::find("Canvas")->getComponent<Canvas>()->effectiveScaleFactor(), 2);
  expectRect(rt("/Canvas/TopRight").screenRect(), {1280 - 220, 720 - 140}, {1280 - 20, 720 - 40});
  expectRect(rt("/Canvas/TopRight/Stretch").screenRect(), {1280 - 200, 720 - 130}, {1280 - 40, 720 - 50});
  expectRect(rt("/Canvas/Centre").screenRect(), {640 - 100, 360 - 50}, {640 + 100, 360 + 50});
  expectRect(rt("/Canvas/BottomBar").screenRect(), {0, 0}, {1280, 80});
  // An overlay element's Transform is its pixel position.
  vec3 p = GameObject::find("/Canvas/TopRight")->transform().position();
  EXPECT_NEAR(p.x, 1280 - 20, 1e-3f);
  EXPECT_NEAR(p.y, 720 - 40, 1e-3f);
}

TEST_F(Layout, ScaleFactorFollowsTheScreenAgainstTheReferenceResolution) {
  GameObject* go = GameObject::create("Canvas");
  Canvas* c = go->addComponent<Canvas>();
  c->referenceResolution = {1280, 720};
  struct Case {
    Screen screen;
    ScaleMode mode;
    float match, expected;
  } cases[] = {
      {{1280, 720, 96}, ScaleMode::ScaleWithScreenSize, 0.5f, 1},
      {{2560, 1440, 96}, ScaleMode::ScaleWithScreenSize, 0.5f, 2},
      {{2560, 720, 96}, ScaleMode::ScaleWithScreenSize, 0, 2},
      {{2560, 720, 96}, ScaleMode::ScaleWithScreenSize, 1, 1},
      {{2560, 360, 96}, ScaleMode::ScaleWithScreenSize, 0.5f, 1},  // twice as wide, half as tall
      {{2560, 1440, 96}, ScaleMode::ConstantPixelSize, 0.5f, 1.5f},
  };
  c->scaleFactor = 1.5f;
  for (const Case& k : cases) {
    App::setScreen(k.screen);
    c->uiScaleMode = k.mode;
    c->matchWidthOrHeight = k.match;
    EXPECT_NEAR(c->effectiveScaleFactor(), k.expected, 1e-5f) << k.screen.width << "x" << k.screen.height;
  }
  // The root rectangle covers the screen whatever the factor.
  App::setScreen({1000, 500, 96});
  expectRect(go->getComponent<RectTransform>()->screenRect(), {0, 0}, {1000, 500});
}

TEST_F(Layout, MovingTheTransformMovesTheAnchoredPosition) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Marker
        rect: {anchoredPosition: [10, 0], sizeDelta: [20, 20]}
)");
  RectTransform& m = rt("/Canvas/Marker");
  m.updateLayout();
  m.transform().setPosition({100, 50, 0});  // pixels, as a position tween would write
  EXPECT_NEAR(m.screenRect().centre().x, 100, 1e-3f);
  EXPECT_NEAR(m.anchoredPosition.x, 100 - 640, 1e-3f);
  EXPECT_NEAR(m.anchoredPosition.y, 50 - 360, 1e-3f);
  // And the other way round: a new anchored position moves the Transform.
  m.anchoredPosition = {0, 0};
  EXPECT_NEAR(m.screenRect().centre().x, 640, 1e-3f);
  EXPECT_NEAR(m.transform().position().x, 640, 1e-3f);
}

TEST_F(Layout, ReParentedOrPlacedBeforeItsFirstLayoutAnElementStaysWhereItsTransformIs) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Counter
        rect: {anchorMin: [1, 1], anchorMax: [1, 1], anchoredPosition: [-100, -50], sizeDelta: [80, 40]}
      - name: Loose
        rect: {anchoredPosition: [-300, 0], sizeDelta: [20, 20]}
      - name: FromFile
        rect: {anchoredPosition: [25, 35], sizeDelta: [10, 10]}
)");
  RectTransform& counter = rt("/Canvas/Counter");
  RectTransform& loose = rt("/Canvas/Loose");
  EXPECT_NEAR(loose.screenRect().centre().x, 340, 1e-3f);
  EXPECT_NEAR(counter.screenRect().centre().x, 1180, 1e-3f);
  // Into the counter, keeping its place on the screen: read as an offset from the counter.
  loose.transform().setParent(&counter.transform());
  loose.updateLayout();
  EXPECT_NEAR(loose.screenRect().centre().x, 340, 1e-3f);
  EXPECT_NEAR(loose.screenRect().centre().y, 360, 1e-3f);
  EXPECT_NEAR(loose.anchoredPosition.x, 340 - 1180, 1e-3f);
  EXPECT_NEAR(loose.anchoredPosition.y, 360 - 670, 1e-3f);
  // From now on the fields place it under the counter.
  loose.anchoredPosition = {0, 0};
  EXPECT_NEAR(loose.screenRect().centre().x, 1180, 1e-3f);

  // A new element put at a point before anything laid it out (instantiate at a position).
  GameObject* marker = GameObject::create("Marker", &GameObject::find("/Canvas")->transform());
  auto* m = marker->addComponent<RectTransform>();
  m->anchoredPosition = {500, 500};  // what its template said
  marker->transform().setPosition({200, 100, 0});
  EXPECT_NEAR(m->screenRect().centre().x, 200, 1e-3f);
  EXPECT_NEAR(m->screenRect().centre().y, 100, 1e-3f);
  EXPECT_NEAR(m->anchoredPosition.x, 200 - 640, 1e-3f);
  // One left at its parent's origin takes its place from the file.
  EXPECT_NEAR(rt("/Canvas/FromFile").screenRect().centre().x, 640 + 25, 1e-3f);
  EXPECT_NEAR(rt("/Canvas/FromFile").screenRect().centre().y, 360 + 35, 1e-3f);
}

TEST_F(Layout, CameraCanvasProjectsThroughItsCamera) {
  scene_file::buildFromString(R"(
objects:
  - name: Cam
    id: cam
    components: [{type: Camera, fieldOfView: 60}]
  - name: Canvas
    components: [{type: Canvas, renderMode: ScreenSpaceCamera, worldCamera: "@cam", planeDistance: 10, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Box
        rect: {anchorMin: [0, 0], anchorMax: [0, 0], pivot: [0, 0], anchoredPosition: [100, 50], sizeDelta: [200, 100]}
)");
  expectRect(rt("/Canvas").screenRect(), {0, 0}, {1280, 720});
  Rect r = rt("/Canvas/Box").screenRect();
  EXPECT_NEAR(r.min.x, 100, 0.05f);
  EXPECT_NEAR(r.min.y, 50, 0.05f);
  EXPECT_NEAR(r.max.x, 300, 0.05f);
  EXPECT_NEAR(r.max.y, 150, 0.05f);
}

}  // namespace

TEST_F(Layout, TheWholeSceneLaidOutInOneWalkLandsWhereEachElementsOwnLayoutPutsIt) {
  // Two copies of one interface: the first laid out by the frame's walk alone, the second
  // element by element (each climbing its own chain) beforehand. Stretched anchors three deep
  // take their size from their parent's, so a walk that placed a child before its parent, or
  // with a stale size, lands elsewhere. Hidden elements, a plain node in between, a nested
  // canvas and an element put at a point before its first layout are in both.
  const char* tree = R"(
    components: [{type: Canvas, referenceResolution: [640, 360], matchWidthOrHeight: 0.5}]
    children:
      - name: Frame
        rect: {anchorMin: [0.1, 0.2], anchorMax: [0.9, 0.7], pivot: [0.25, 0.75], sizeDelta: [-13, 7], anchoredPosition: [3, -5]}
        children:
          - name: Inner
            rect: {anchorMin: [0.3, 0], anchorMax: [1, 0.6], pivot: [0, 1], sizeDelta: [-7.5, 11], anchoredPosition: [1.5, 2]}
            children:
              - name: Leaf
                rect: {anchorMin: [0, 0.5], anchorMax: [0.5, 1], pivot: [0.6, 0.1], sizeDelta: [9, -3], anchoredPosition: [-4, 6.25]}
          - name: Hidden
            active: false
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [-3, -3]}
            children:
              - name: Deep
                rect: {anchorMin: [0.5, 0.5], anchorMax: [1, 1], anchoredPosition: [7, 7], sizeDelta: [1, 1]}
      - name: Plain
        children:
          - name: UnderPlain
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], anchoredPosition: [5, 5], sizeDelta: [10, 10]}
      - name: Nested
        components: [{type: Canvas}]
        rect: {anchorMin: [0.5, 0], anchorMax: [1, 0.5], sizeDelta: [-20, -10], anchoredPosition: [8, 9]}
        children:
          - name: InNested
            rect: {anchorMin: [0, 0], anchorMax: [1, 1], pivot: [1, 1], sizeDelta: [-2, -4]}
      - name: Placed
        position: [123, 45, 0]
        rect: {anchorMin: [0.5, 0.5], anchorMax: [1, 1], anchoredPosition: [500, 500], sizeDelta: [4, 4]}
)";
  scene_file::buildFromString(std::string("objects:\n  - name: A\n") + tree + "  - name: B\n" + tree);
  const char* elements[] = {"", "/Frame", "/Frame/Inner", "/Frame/Inner/Leaf", "/Frame/Hidden", "/Frame/Hidden/Deep",
                            "/Plain/UnderPlain", "/Nested", "/Nested/InNested", "/Placed"};
  auto element = [](const std::string& path) -> RectTransform& {
    GameObject* root = GameObject::find(path.substr(0, 2));
    Transform* t = path.size() > 2 ? root->transform().find(path.substr(3)) : &root->transform();
    return *t->gameObject().getComponent<RectTransform>();
  };
  struct Placed {
    vec3 local;
    vec2 anchored, sizeDelta, size;
  };
  auto placed = [&](const std::string& path) {
    RectTransform& r = element(path);
    return Placed{r.transform().localPosition(), r.anchoredPosition, r.sizeDelta, r.size()};
  };
  std::vector<Placed> own;
  for (const char* e : elements) element(std::string("/B") + e).updateLayout();
  for (const char* e : elements) own.push_back(placed(std::string("/B") + e));
  RectTransform::layOutAll();
  for (std::size_t i = 0; i < std::size(elements); ++i) {
    SCOPED_TRACE(elements[i]);
    // Exactly: the walk does the same arithmetic, so not even the last bit may differ; and
    // the copy laid out already stays put.
    for (const char* copy : {"/A", "/B"}) {
      Placed p = placed(copy + std::string(elements[i]));
      EXPECT_EQ(p.local, own[i].local) << copy;
      EXPECT_EQ(p.anchored, own[i].anchored) << copy;
      EXPECT_EQ(p.sizeDelta, own[i].sizeDelta) << copy;
      EXPECT_EQ(p.size, own[i].size) << copy;
    }
  }
  // And the walk placed what the fields say: the leaf three stretches down is off the origin.
  EXPECT_NE(element("/A/Frame/Inner/Leaf").transform().localPosition(), vec3(0));
}

TEST_F(Layout, TheWalkSeesElementsMadeAndDestroyedSinceTheLastFrame) {
  scene_file::buildFromString(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Old
        rect: {anchoredPosition: [10, 0], sizeDelta: [20, 20]}
)");
  Transform& canvas = GameObject::find("/Canvas")->transform();
  RectTransform::layOutAll();
  destroy(GameObject::find("/Canvas/Old"));
  frames(1);  // gone at the end of the frame
  GameObject* badge = GameObject::create("Badge", &canvas);
  auto* b = badge->addComponent<RectTransform>();
  b->anchorMin = b->anchorMax = vec2(1, 0);
  b->anchoredPosition = {-30, 40};
  // A canvas made now, outside every other interface, is walked too.
  GameObject* second = GameObject::create("Second");
  second->addComponent<Canvas>()->uiScaleMode = ScaleMode::ConstantPixelSize;
  GameObject* tag = GameObject::create("Tag", &second->transform());
  tag->addComponent<RectTransform>()->anchoredPosition = {5, 6};
  RectTransform::layOutAll();
  EXPECT_EQ(badge->transform().position(), vec3(1280 - 30, 40, 0));
  EXPECT_EQ(tag->transform().position(), vec3(640 + 5, 360 + 6, 0));
}
