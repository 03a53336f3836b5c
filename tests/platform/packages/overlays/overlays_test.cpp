// The damage indicator points to where hits come from and fades on its clock; each screen
// filter shows, hides and pulses on the clock it is set to.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/packages/overlays/damage_indicator.h"
#include "platform/packages/overlays/hurt_flash.h"
#include "platform/packages/overlays/module.h"
#include "platform/packages/overlays/scope_vignette.h"
#include "platform/packages/overlays/slow_motion_tint.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/image.h"
#include "platform/ui/module.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class OverlaysTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    render::registerModule();
    ui::registerModule();
    overlays::registerModule();
    scene_file::buildFromString(R"(
objects:
  - name: Eye
    id: eye
  - name: Canvas
    components: [{type: Canvas, uiScaleMode: ConstantPixelSize}]
    children:
      - name: Damage
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: DamageIndicator, viewer: "@eye", duration: 1}]
      - name: Hurt
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: HurtFlash, duration: 0.5}]
      - name: Slow
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: SlowMotionTint, fadeTime: 0.25}]
      - name: Scope
        rect: {anchorMin: [0, 0], anchorMax: [1, 1], sizeDelta: [0, 0]}
        components: [{type: ScopeVignette}]
)");
    damage = GameObject::find("/Canvas/Damage")->getComponent<DamageIndicator>();
    eye = GameObject::find("Eye");
  }
  template <class T>
  T* filter(const char* path) {
    return GameObject::find(path)->getComponent<T>();
  }
  DamageIndicator* damage = nullptr;
  GameObject* eye = nullptr;
};

TEST_F(OverlaysTest, TheDamageArcPointsToWhereTheHitCameFrom) {
  struct Case {
    const char* what;
    float eyeYaw;
    vec3 from;
    float screenAngle;  // clockwise from the top
  };
  const Case cases[] = {
      {"ahead", 0, {0, 0, 10}, 0},        {"from the right", 0, {10, 0, 0}, 90}, {"from the left", 0, {-10, 0, 0}, -90},
      {"from behind", 0, {0, 0, -10}, 180}, {"from the left when facing east", 90, {0, 0, 10}, -90},
      {"from behind when facing east", 90, {-5, 1, 0}, 180},
  };
  for (const Case& c : cases) {
    damage->clear();
    eye->transform().setEulerAngles({0, c.eyeYaw, 0});
    damage->showHit(c.from);
    frames(1);
    ASSERT_EQ(damage->arcCount(), 1) << c.what;
    EXPECT_NEAR(std::abs(math::deltaAngle(damage->arcAngle(0), c.screenAngle)), 0, 0.1f) << c.what << ": " << damage->arcAngle(0);
    // The arc is drawn there: its middle segment sits on that side of the screen's middle.
    GameObject* arc = GameObject::find("/Canvas/Damage/Arc");
    ASSERT_NE(arc, nullptr);
    auto* middle = arc->transform().children()[4]->gameObject().getComponent<ui::RectTransform>();
    vec2 offset = middle->screenRect().centre() - arc->getComponent<ui::RectTransform>()->screenRect().centre();
    float drawnAngle = glm::degrees(std::atan2(offset.x, offset.y));
    EXPECT_NEAR(std::abs(math::deltaAngle(drawnAngle, c.screenAngle)), 0, 0.5f) << c.what << ": drawn at " << drawnAngle;
  }
}

TEST_F(OverlaysTest, TheArcKeepsPointingAtItsSourceAsTheViewerTurnsAndFadesOnRealTime) {
  damage->showHit({10, 0, 0});  // from the right
  frames(1);
  eye->transform().setEulerAngles({0, 90, 0});  // turn to face it
  frames(1);
  EXPECT_NEAR(damage->arcAngle(0), 0, 0.1f) << "now ahead";
  // Real time: slow motion does not hold it up. 1 s in all; 2 frames have gone.
  Time::setTimeScale(0.05f);
  float before = damage->arcAlpha(0);
  frames(30);
  EXPECT_LT(damage->arcAlpha(0), before * 0.6f) << "fading";
  EXPECT_EQ(damage->arcCount(), 1);
  frames(30);
  EXPECT_EQ(damage->arcCount(), 0) << "gone after its second of real time";
  EXPECT_EQ(GameObject::find("/Canvas/Damage/Arc"), nullptr);
}

TEST_F(OverlaysTest, HitsFromNearTheSameSideRenewOneArcAndOthersAddTheirOwn) {
  damage->showDirection(90);
  frames(30);
  damage->showDirection(100);
  EXPECT_EQ(damage->arcCount(), 1) << "renewed";
  EXPECT_NEAR(damage->arcAlpha(0), 0.85f, 1e-4f) << "at full strength again";
  damage->showDirection(-90);
  EXPECT_EQ(damage->arcCount(), 2);
  damage->maxArcs = 2;
  damage->showDirection(180);
  EXPECT_EQ(damage->arcCount(), 2) << "the oldest gave way";
  EXPECT_NEAR(damage->arcAngle(1), 180, 1e-3f);
}

TEST_F(OverlaysTest, FiltersShowAndHideOverTheirFadeOnRealTimeByDefault) {
  auto* tint = filter<SlowMotionTint>("/Canvas/Slow");
  Transform* visualsNode = GameObject::find("/Canvas/Slow")->transform().find("Filter");
  ASSERT_NE(visualsNode, nullptr);
  GameObject* visuals = &visualsNode->gameObject();
  EXPECT_FALSE(visuals->activeSelf()) << "nothing drawn at rest";
  Time::setTimeScale(0.05f);  // slow motion: the tint still takes its quarter second
  tint->show();
  frames(6);  // 0.1 s
  EXPECT_NEAR(tint->level(), 0.4f, 0.01f);
  EXPECT_TRUE(visuals->activeSelf());
  frames(12);
  EXPECT_FLOAT_EQ(tint->level(), 1);
  frames(60);
  EXPECT_FLOAT_EQ(tint->level(), 1) << "show() stays";
  tint->hide();
  frames(15);
  EXPECT_FLOAT_EQ(tint->level(), 0);
  EXPECT_FALSE(visuals->activeSelf());
  // showFor: up, held until half a second has gone, then down over the fade.
  tint->showFor(0.5f);
  frames(20);
  EXPECT_FLOAT_EQ(tint->level(), 1);
  frames(16);  // 0.6 s
  EXPECT_GT(tint->level(), 0.3f);
  EXPECT_LT(tint->level(), 0.7f);
  frames(14);
  EXPECT_FLOAT_EQ(tint->level(), 0);
}

TEST_F(OverlaysTest, AFilterOnGameTimeFollowsTheTimeScale) {
  auto* hurt = filter<HurtFlash>("/Canvas/Hurt");
  hurt->realTime = false;
  Time::setTimeScale(0.5f);
  hurt->flash();
  EXPECT_FLOAT_EQ(hurt->level(), 1) << "a pulse starts at full";
  frames(30);  // 0.5 s real, 0.25 s game: half way down
  EXPECT_NEAR(hurt->level(), 0.5f, 0.02f);
  frames(30);
  EXPECT_FLOAT_EQ(hurt->level(), 0);
  // The same pulse on real time is over in its half second whatever the scale.
  hurt->realTime = true;
  Time::setTimeScale(0.0001f);
  hurt->flash();
  frames(15);
  EXPECT_NEAR(hurt->level(), 0.5f, 0.02f);
  frames(15);
  EXPECT_FLOAT_EQ(hurt->level(), 0);
}

TEST_F(OverlaysTest, TheScopeIsInstantAndIntensityScalesItsBlack) {
  auto* scope = filter<ScopeVignette>("/Canvas/Scope");
  scope->show();
  GameObject* surround = GameObject::find("/Canvas/Scope/Filter/Lens/Surround");
  ASSERT_NE(surround, nullptr);
  EXPECT_FLOAT_EQ(scope->level(), 1);
  EXPECT_TRUE(surround->activeInHierarchy());
  scope->setIntensity(0.5f);
  frames(1);
  EXPECT_NEAR(surround->getComponent<ui::Image>()->colour.a, 0.5f, 1e-4f);
  scope->setIntensity(7);
  EXPECT_FLOAT_EQ(scope->intensity, 1) << "kept to 0..1";
  scope->hide();
  EXPECT_FALSE(surround->activeInHierarchy());
  // As the scope object the game shows and hides: shown with its object.
  scope->showOnEnable = true;
  scope->gameObject().setActive(false);
  scope->gameObject().setActive(true);
  EXPECT_FLOAT_EQ(scope->level(), 1);
  EXPECT_TRUE(surround->activeInHierarchy());
}

}  // namespace
