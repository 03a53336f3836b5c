/*
 * Builds small scenes from YAML, lets simulated time pass and reads back the positions, scales,
 * alphas and sprites that the interface animations produce. Start values are read right after
 * build(), since showing an object starts its tween, and end values a little after the nominal
 * duration so that a frame's rounding does not matter. The paused slide and the carousel run with
 * the time scale at 0, which shows that they do not depend on game time.
 */
#include "front_end_fixture.h"
#include "game/frontend/selection/carousel_tweener.h"
#include "game/frontend/selection/selection_animation.h"
#include "game/frontend/ui_anim/coin_animation_manager.h"
#include "platform/anim/animation.h"
#include "game/frontend/ui_anim/scale_tween.h"
#include "game/frontend/ui_anim/sprite_animation_manager.h"
#include "game/frontend/ui_anim/tween_manager.h"
#include "game/frontend/ui_anim/tween_manager_3d.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

#include <set>

namespace game::testing {
namespace {

using platform::ui::RectTransform;

class UiAnimTest : public FrontEndTest {};

TEST_F(UiAnimTest, ASlideTakesItsDurationAlsoWhileTheGameIsPaused) {
  // Set before the scene is built, so a slide running on game time would never leave -800.
  platform::Time::setTimeScale(0);
  build(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: Panel
        rect: {anchoredPosition: [40, 300], sizeDelta: [100, 100]}
        components: [{type: TweenManager, isPosition: true, isY: true, startY: -800, endY: 0, duration: 1}]
)");
  auto* rect = object("/Canvas/Panel")->getComponent<RectTransform>();
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, -800);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 40) << "x is not part of the slide";
  seconds(0.5);
  // Half of the one-second way from -800 to 0 is -400; the tolerance of 20 allows for frame steps.
  EXPECT_NEAR(rect->anchoredPosition.y, -400, 20);
  seconds(0.55);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.y, 0);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 40);
}

TEST_F(UiAnimTest, ShowingAgainRestartsTheSlideAndTheFadesReachEveryImageBelow) {
  build(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - name: Panel
        rect: {sizeDelta: [100, 100]}
        components:
          - {type: Image}
          - {type: TweenManager, isPosition: true, isY: true, startY: -100, endY: 0, duration: 1, isFade: true, startFadeVal: 1, endFadeVal: 0}
        children: [{name: Icon, components: [{type: Image}]}, {name: Label, components: [{type: Text}]}]
)");
  auto* panel = object("/Canvas/Panel");
  seconds(0.5);
  // The first run is halfway when the panel is hidden. Showing it must put it back to -100 and not
  // let it carry on from about -50.
  panel->setActive(false);
  panel->setActive(true);
  EXPECT_FLOAT_EQ(panel->getComponent<RectTransform>()->anchoredPosition.y, -100);
  // The 1.1 s count from the second showing, so they cover the whole one-second slide and fade.
  seconds(1.1);
  EXPECT_FLOAT_EQ(panel->getComponent<RectTransform>()->anchoredPosition.y, 0);
  // Only the panel has a tween, yet the image and the text on its children must have faded out
  // with it.
  EXPECT_NEAR(object("/Canvas/Panel/Icon")->getComponent<platform::ui::Image>()->alpha(), 0, 1e-4);
  EXPECT_NEAR(object("/Canvas/Panel/Label")->getComponent<platform::ui::Text>()->alpha(), 0, 1e-4);
}

TEST_F(UiAnimTest, A3DMoveWithZOffKeepsTheNodesOwnZ) {
  build(R"(
objects:
  - name: Model
    position: [1, 5, 7]
    components: [{type: TweenManager3D, isPosition: true, isY: true, startY: 2, endY: 0, isZ: false, duration: 1, isScale: true, startScale: 3}]
)");
  auto& t = object("/Model")->transform();
  // The start value 2 replaces the node's own y of 5 at once, and the scale begins at 3. Neither x
  // nor z is switched on, so they must stay at 1 and 7 throughout.
  EXPECT_FLOAT_EQ(t.localPosition().y, 2);
  EXPECT_FLOAT_EQ(t.localScale().x, 3);
  seconds(0.5);
  EXPECT_FLOAT_EQ(t.localPosition().z, 7);
  seconds(0.6);
  EXPECT_FLOAT_EQ(t.localPosition().y, 0);
  EXPECT_FLOAT_EQ(t.localPosition().z, 7);
  EXPECT_FLOAT_EQ(t.localPosition().x, 1);
  // The YAML gives no end scale; the tween is expected to finish at 1.
  EXPECT_FLOAT_EQ(t.localScale().x, 1);
}

TEST_F(UiAnimTest, AScaleTweenLeavesZAtZero) {
  build(R"(
objects:
  - name: Icon
    scale: [1, 1, 1]
    components: [{type: ScaleTween, isX: true, startX: 1, endX: 2, isLoop: false, duration: 1}]
)");
  auto& t = object("/Icon")->transform();
  // The scene sets z to 1, but the tween writes 0 from the start and keeps it there, while y holds
  // its value.
  EXPECT_FLOAT_EQ(t.localScale().z, 0);
  seconds(1.1);
  EXPECT_FLOAT_EQ(t.localScale().x, 2);
  EXPECT_FLOAT_EQ(t.localScale().y, 1);
  EXPECT_FLOAT_EQ(t.localScale().z, 0);
}

TEST_F(UiAnimTest, TheFlipBookCyclesItsSpritesOrKeepsTheOnlyOne) {
  platform::Assets::addSprite({"a"});
  platform::Assets::addSprite({"b"});
  build(R"(
objects:
  - {name: Two, components: [{type: Image}, {type: SpriteAnimationManager, sprites: ["sprite:a", "sprite:b"]}]}
  - {name: One, components: [{type: Image, sprite: "sprite:coin"}, {type: SpriteAnimationManager, sprites: ["sprite:a"]}]}
  - {name: None, components: [{type: Image, sprite: "sprite:coin"}, {type: SpriteAnimationManager}]}
)");
  auto sprite = [&](const char* path) { return object(path)->getComponent<platform::ui::Image>()->sprite->name; };
  std::set<std::string> seen;
  // Collects each sprite seen over twelve frames, so the test depends neither on the order nor on
  // how long a sprite stays. A list of one replaces the image's coin by a, and an empty list
  // leaves the coin alone.
  for (int f = 0; f < 12; ++f) {
    frames(1);
    seen.insert(sprite("/Two"));
    EXPECT_EQ(sprite("/One"), "a");
    EXPECT_EQ(sprite("/None"), "coin");
  }
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
}

TEST_F(UiAnimTest, CoinsOnAnOverlayCanvasStartAtTheFingerAndFlyToTheCounter) {
  platform::Assets::addTemplate("coin_marker", "templates/coin_marker.yaml",
                                YAML::Load("{name: CoinMarker, rect: {sizeDelta: [72, 72]}, components: [{type: Image}]}"));
  build(R"(
objects:
  - name: Canvas
    components: [{type: Canvas, renderMode: ScreenSpaceOverlay}]
    children:
      - name: Counter
        rect: {anchoredPosition: [300, 200], sizeDelta: [64, 64]}
        components: [{type: CoinAnimationManager, markerPrefab: "template:coin_marker", _canvas: "/Canvas:Canvas"}]
)");
  // The finger's position is set one frame ahead of the spawn. finalPos must take these
  // coordinates, not the values handed to SpawnCoins().
  platform::Input::setPointerPosition({640, 360});
  frames(1);
  auto* coins = CoinAnimationManager::instance.get();
  ASSERT_NE(coins, nullptr);
  coins->SpawnCoins({5, 5, 5});
  EXPECT_FLOAT_EQ(coins->finalPos.x, 640);
  EXPECT_FLOAT_EQ(coins->finalPos.y, 360);
  // The path shows that the marker is a child of the counter, so an anchored position of 0, 0
  // means it has arrived.
  platform::GameObject* marker = object("/Canvas/Counter/CoinMarker");
  ASSERT_NE(marker, nullptr);
  auto* rect = marker->getComponent<RectTransform>();
  auto* counter = object("/Canvas/Counter")->getComponent<RectTransform>();
  // Under the counter now, but still at the finger: its anchored position says how far away.
  platform::vec2 start = rect->screenRect().centre();
  EXPECT_NEAR(start.x, 640, 1e-3);
  EXPECT_NEAR(start.y, 360, 1e-3);
  // The distance at the start is the yardstick for the checks below: more than 0.9 of it must be
  // left after one frame, and less than the whole after about half a second.
  platform::vec2 away = rect->anchoredPosition;
  EXPECT_GT(glm::length(away), 100.0f);
  // It flies for a second: still on its way after one frame and after half of it.
  frames(1);
  EXPECT_GT(glm::length(rect->anchoredPosition), 0.9f * glm::length(away));
  seconds(0.5);
  platform::vec2 halfway = rect->anchoredPosition;
  EXPECT_GT(glm::length(halfway), 1.0f);
  EXPECT_LT(glm::length(halfway), glm::length(away));
  EXPECT_TRUE(marker->activeSelf());
  seconds(0.6);
  EXPECT_NEAR(rect->anchoredPosition.x, 0, 1e-3);
  EXPECT_NEAR(rect->anchoredPosition.y, 0, 1e-3);
  // Comparing centres on the screen confirms that zero in the counter's own frame really is the
  // counter's place.
  EXPECT_NEAR(glm::distance(rect->screenRect().centre(), counter->screenRect().centre()), 0, 1e-3);
  EXPECT_FALSE(marker->activeSelf()) << "the marker hides when it arrives";
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

TEST_F(UiAnimTest, TheCarouselShowsEachPanelInTheMiddleForTwoSecondsAndWraps) {
  build(R"(
objects:
  - name: Canvas
    components: [{type: Canvas}]
    children:
      - {name: L, id: l, rect: {anchoredPosition: [-1000, 0]}}
      - {name: M, id: m, rect: {anchoredPosition: [0, 0]}}
      - {name: R, id: r, rect: {anchoredPosition: [1000, 0]}}
      - {name: P0, id: p0, rect: {anchoredPosition: [-1000, 0]}}
      - {name: P1, id: p1, rect: {anchoredPosition: [-1000, 0]}}
      - name: Carousel
        components:
          - {type: CarouselTweener, carouselObjects: ["@p0:RectTransform", "@p1:RectTransform"], leftMostTransform: "@l:RectTransform",
             middleTransform: "@m:RectTransform", rightMostTransform: "@r:RectTransform"}
)");
  platform::Time::setTimeScale(0);  // the carousel runs on real time
  // Reads the x of a panel against the three stops: -1000 is the left one, 0 the middle and 1000
  // the right one.
  auto at = [&](const char* p) { return object(std::string("/Canvas/") + p)->getComponent<RectTransform>()->anchoredPosition.x; };
  auto shown = [&](const char* p) { return object(std::string("/Canvas/") + p)->activeSelf(); };
  // At 0.6 s the first panel has finished its way from the left stop to the middle, and the second
  // is still hidden.
  seconds(0.6);
  EXPECT_TRUE(shown("P0"));
  EXPECT_FALSE(shown("P1"));
  EXPECT_FLOAT_EQ(at("P0"), 0);
  seconds(2.0);  // 2.6 s: P0 has left to the right, P1 has come in from the left
  EXPECT_FALSE(shown("P0"));
  EXPECT_FLOAT_EQ(at("P0"), 1000);
  EXPECT_TRUE(shown("P1"));
  EXPECT_FLOAT_EQ(at("P1"), 0);
  // With two panels the third turn is P0's again. It was left at 1000 and must be back in the
  // middle.
  seconds(2.5);  // 5.1 s: back to the first panel
  EXPECT_TRUE(shown("P0"));
  EXPECT_FALSE(shown("P1"));
  EXPECT_FLOAT_EQ(at("P0"), 0);
}

TEST_F(UiAnimTest, TheSelectionAnimationSlowsTheSimpleClip) {
  build(R"(
objects:
  - name: Bike
    components:
      - {type: Animation, clip: Simple, clips: [{name: Simple, length: 2, wrapMode: Loop}]}
      - {type: SelectionAnimation}
)");
  auto* anim = object("/Bike")->getComponent<platform::Animation>();
  ASSERT_NE(anim->state("Simple"), nullptr);
  // At a speed of 0.45 the two-second clip takes about 4.4 s.
  EXPECT_FLOAT_EQ(anim->state("Simple")->speed, 0.45f);
}

}  // namespace
}  // namespace game::testing
