#include <gtest/gtest.h>

#include "platform/app/scenario.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/services/ads/banner_view.h"
#include "platform/services/ads/interstitial_ad.h"
#include "platform/services/ads/rewarded_video_ad.h"
#include "platform/services/module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services_fixture.h"

namespace platform::testing {
namespace {

using ads::AdPosition;
using ads::AdSize;

// Resolves object paths the way a scenario does, for the ui module's `click` command.
struct PathContext final : scenario::Context {
  void runFrames(int) override {}
  void runSeconds(double) override {}
  Value evaluatePath(std::string_view) override { return {}; }
  GameObject& objectAt(std::string_view path) override {
    GameObject* o = GameObject::find(path);
    if (!o) throw scenario::ScriptError(std::string(path) + " does not name an object");
    return *o;
  }
  double parseSeconds(std::string_view) override { return 0; }
  const std::string& dataDir() const override { return dir; }
  std::string dir;
};

class AdsOverlayTest : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    services::registerModule();
    ui::EventSystem::reset();
    Settings::set("ads.load_latency", "0");
  }
  void TearDown() override {
    Time::setTimeScale(1);
    AdsFixture::TearDown();
  }
  static ads::OverlayView& view() { return *ads::adsModule().overlayView(); }
  // The object drawing the one overlay of this format, or null.
  static GameObject* drawn(ads::Format format, AdPosition position = AdPosition::Top) {
    for (const ads::Overlay& o : ads::Service::current()->overlays())
      if (o.format == format && (format != ads::Format::Banner || o.position == position)) return view().objectFor(o.id);
    return nullptr;
  }
  static bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
  static void tap(vec2 p) {
    ui::EventSystem::pointerDown(p);
    ui::EventSystem::pointerUp(p);
  }
  static vec2 centreOf(const char* path) {
    GameObject* o = GameObject::find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<ui::RectTransform>()->screenRect().centre() : vec2(-1);
  }
};

TEST_F(AdsOverlayTest, OverlayObjectsFollowTheServiceStateOnACanvasAboveTheGame) {
  ads::Service& s = start();
  // A game canvas with a high order of its own; the ads' canvas must still be on top.
  GameObject* game = GameObject::create("GameCanvas");
  game->addComponent<ui::RectTransform>();
  game->addComponent<ui::Canvas>()->sortingOrder = 500;

  ads::BannerView top("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  ads::BannerView big("unit-bb", AdSize::custom(290, 257), 329, 12);
  top.loadAd({});
  big.loadAd({});
  EXPECT_EQ(view().root(), nullptr) << "nothing is drawn before an ad is on screen";
  frames(1);
  Ref<GameObject> strip = drawn(ads::Format::Banner);
  Ref<GameObject> bigStrip = drawn(ads::Format::Banner, AdPosition::Custom);
  ASSERT_TRUE(shown(strip));
  ASSERT_TRUE(shown(bigStrip));
  EXPECT_NE(strip->getComponent<ui::Image>(), nullptr);

  // A scene load replaces the game's objects; the ads' canvas and strips stay.
  SceneManager::setBuildList({{"next", "", [] { GameObject::create("NextScene"); }}});
  SceneManager::loadScene(0);
  frames(1);
  ASSERT_NE(GameObject::find("NextScene"), nullptr);
  EXPECT_EQ(GameObject::find("GameCanvas"), nullptr);
  ASSERT_TRUE(shown(strip)) << "the overlay is kept across scene loads";
  ASSERT_TRUE(shown(bigStrip));
  GameObject* root = view().root();
  ASSERT_NE(root, nullptr);
  game = GameObject::create("GameCanvas");
  game->addComponent<ui::RectTransform>();
  game->addComponent<ui::Canvas>()->sortingOrder = 500;
  auto* canvas = root->getComponent<ui::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->renderMode, ui::RenderMode::ScreenSpaceOverlay);
  EXPECT_GT(canvas->sortingOrder, game->getComponent<ui::Canvas>()->sortingOrder);

  top.hide();
  frames(1);
  EXPECT_FALSE(shown(strip));
  top.show();
  frames(1);
  EXPECT_TRUE(shown(strip));
  std::string bigPath = bigStrip->path();
  big.destroy();
  frames(1);
  EXPECT_EQ(drawn(ads::Format::Banner, AdPosition::Custom), nullptr);
  EXPECT_EQ(GameObject::find(bigPath), nullptr) << "a destroyed banner's strip goes";

  // Full screen: on screen while the service shows it, gone once it closes by itself (headless).
  ads::InterstitialAd inter("unit-i");
  inter.loadAd({});
  frames(1);
  ASSERT_TRUE(inter.show());
  frames(1);
  EXPECT_TRUE(shown(GameObject::find("/AdsOverlay/Interstitial")));
  EXPECT_NE(GameObject::find("/AdsOverlay/Interstitial/Close")->getComponent<ui::Button>(), nullptr);
  seconds(1);
  EXPECT_FALSE(s.fullScreen().has_value());
  EXPECT_EQ(GameObject::find("/AdsOverlay/Interstitial"), nullptr);
  EXPECT_TRUE(shown(strip)) << "banners stay while full-screen ads come and go";
}

TEST_F(AdsOverlayTest, TheOverlayIsDrawnAgainInTheEngineOfARestart) {
  start();
  ads::BannerView top("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  top.loadAd({});
  frames(1);
  ASSERT_TRUE(shown(drawn(ads::Format::Banner)));

  // A scenario restart: the module stops, the engine is replaced, the module starts again.
  ads::adsModule().stop();
  engine.reset();
  engine = std::make_unique<Engine>();
  start();
  ads::BannerView again("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  again.loadAd({});
  frames(1);
  EXPECT_TRUE(shown(drawn(ads::Format::Banner)));
  EXPECT_NE(GameObject::find("/AdsOverlay"), nullptr);
}

TEST_F(AdsOverlayTest, InAWindowedRunTheInterstitialWaitsForItsCloseControl) {
  enum class Via { Pointer, ClickCommand };
  for (Via via : {Via::Pointer, Via::ClickCommand}) {
    SCOPED_TRACE(via == Via::Pointer ? "a tap through the event system" : "the click command");
    TearDown();
    SetUp();
    App::setHeadless(false);
    App::setScreen({1280, 720, 160});
    ads::Service& s = start();
    EXPECT_EQ(s.control(), ads::Control::Player);

    // A game button under the ad: the ad takes the taps, the button hears none.
    GameObject* game = GameObject::create("GameCanvas");
    game->addComponent<ui::RectTransform>();
    game->addComponent<ui::Canvas>()->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
    GameObject* under = GameObject::create("Under", &game->transform());
    auto* urt = under->addComponent<ui::RectTransform>();
    urt->anchorMin = {0, 0};
    urt->anchorMax = {1, 1};
    urt->sizeDelta = {0, 0};
    under->addComponent<ui::Image>();
    int underClicks = 0;
    under->addComponent<ui::Button>()->onClick.addListener([&] { ++underClicks; });

    ads::InterstitialAd inter("unit-i");
    int closed = 0;
    inter.onAdClosed().add([&] { ++closed; });
    inter.loadAd({});
    frames(1);
    ASSERT_TRUE(inter.show());
    seconds(3);
    ASSERT_TRUE(shown(GameObject::find("/AdsOverlay/Interstitial"))) << "nobody closes it but the player";
    tap({640, 360});  // on the ad, away from its close control
    frames(1);
    EXPECT_TRUE(s.fullScreen().has_value());
    EXPECT_EQ(underClicks, 0);
    // The next screen asks for its top banner while the ad is up: the ad stays over the strip,
    // its close control too.
    ads::BannerView top("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
    top.loadAd({});
    frames(1);
    ASSERT_TRUE(shown(drawn(ads::Format::Banner)));

    if (via == Via::Pointer) {
      vec2 close = centreOf("/AdsOverlay/Interstitial/Close");
      EXPECT_GT(close.x, 1280 - 16 - 48 - 1);  // the top-right corner
      EXPECT_GT(close.y, 720 - 16 - 48 - 1);
      tap(close);
    } else {
      PathContext ctx;
      scenario::findCommand("click")->fn(ctx, {"/AdsOverlay/Interstitial/Close"});
    }
    EXPECT_FALSE(s.fullScreen().has_value()) << "closed at once";
    frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(GameObject::find("/AdsOverlay/Interstitial"), nullptr);
    EXPECT_EQ(underClicks, 0);
  }
}

TEST_F(AdsOverlayTest, ARewardedVideoClosedByItsControlPaysNothingAndOneWatchedOutPaysOnce) {
  App::setHeadless(false);
  App::setScreen({1920, 1080, 480});
  Settings::set("ads.rewarded_length", "3");
  ads::Service& s = start();
  auto video = s.rewardedVideo();
  std::vector<std::string> events;
  video->onAdRewarded().add([&](const ads::Reward&) { events.push_back("rewarded"); });
  video->onAdClosed().add([&] { events.push_back("closed"); });
  auto countdown = [] {
    GameObject* o = GameObject::find("/AdsOverlay/RewardedVideo/Countdown");
    return o ? o->getComponent<ui::Text>()->text() : std::string("(none)");
  };

  // Closed early by the player.
  video->loadAd({}, "unit-r");
  frames(1);
  ASSERT_TRUE(video->show());
  frames(1);
  EXPECT_EQ(countdown(), "Reward in 3 s");
  seconds(1.5);
  EXPECT_EQ(countdown(), "Reward in 2 s");
  tap(centreOf("/AdsOverlay/RewardedVideo/Close"));
  seconds(3);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  EXPECT_EQ(GameObject::find("/AdsOverlay/RewardedVideo"), nullptr);

  // Watched to the end: the countdown runs on real time even with the game paused.
  events.clear();
  Time::setTimeScale(0);
  video->loadAd({}, "unit-r");
  frames(1);
  ASSERT_TRUE(video->show());
  seconds(2.5);
  EXPECT_EQ(countdown(), "Reward in 1 s");
  EXPECT_TRUE(events.empty());
  seconds(0.6);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "closed"}));
  EXPECT_EQ(GameObject::find("/AdsOverlay/RewardedVideo"), nullptr);
  seconds(5);
  EXPECT_EQ(events.size(), 2u) << "paid once";
}

TEST_F(AdsOverlayTest, BannerStripsCoverTheirScreenRectangleOnEveryScreen) {
  // Screen rectangles in pixels from the bottom-left corner: {minX, minY, maxX, maxY}.
  struct Case {
    Screen screen;
    float top[4];
    float big[4];  // 290 x 257 units with its top-left corner at (329, 12) units
  } cases[] = {
      // 3 px a unit; the adaptive strip is 15% of 360 units = 54 units tall.
      {{1920, 1080, 480}, {0, 1080 - 162, 1920, 1080}, {987, 1080 - 36 - 771, 987 + 870, 1080 - 36}},
      // 1 px a unit; 15% of 720 is 108 units, capped at 90.
      {{1280, 720, 160}, {0, 630, 1280, 720}, {329, 720 - 12 - 257, 329 + 290, 720 - 12}},
      // 2 px a unit, portrait; 15% of 1200 units capped at 90.
      {{1200, 2400, 320}, {0, 2400 - 180, 1200, 2400}, {658, 2400 - 24 - 514, 658 + 580, 2400 - 24}},
  };
  App::setScreen(cases[0].screen);
  start();
  ads::BannerView top("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  ads::BannerView big("unit-bb", AdSize::custom(290, 257), 329, 12);
  top.loadAd({});
  big.loadAd({});
  // One run through the screens: the strips follow a screen that changes while they show.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + "@" +
                 std::to_string(c.screen.dpi));
    App::setScreen(c.screen);
    frames(1);
    auto check = [](GameObject* o, const float (&want)[4]) {
      ASSERT_TRUE(shown(o));
      ui::Rect r = o->getComponent<ui::RectTransform>()->screenRect();
      EXPECT_NEAR(r.min.x, want[0], 0.01f);
      EXPECT_NEAR(r.min.y, want[1], 0.01f);
      EXPECT_NEAR(r.max.x, want[2], 0.01f);
      EXPECT_NEAR(r.max.y, want[3], 0.01f);
    };
    check(drawn(ads::Format::Banner), c.top);
    check(drawn(ads::Format::Banner, AdPosition::Custom), c.big);
  }
}

}  // namespace
}  // namespace platform::testing
