/*
 * Exercises advertising from the static AdsUtility calls through the AdmobMediationManager
 * component down to the ads service, and checks the requests made, the overlays shown and the
 * rewards paid. Interstitials and videos need the manager loaded, initialised and given time to
 * load an ad, while banners work in any state. Tests therefore move simulated time past the load
 * and then read the service's own record of overlays and requests. Some switch the service to
 * manual control, so that the end of a video becomes a step of its own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "game/services/ads_utility.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "services_fixture.h"

namespace game::testing {
namespace {

namespace ads = platform::ads;
using platform::log::Capture;

// The extra is "1" on requests made without consent, and absent rather than "0" with it.
std::optional<std::string> npa(const ads::AdRequest& r) { return r.extra("npa"); }

class AdsFacadeTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // Set before a test calls boot(), so it holds from the service's start. A load then takes 1 s,
    // and the waits in the tests are chosen around that.
    platform::Settings::set("ads.load_latency", "1");
  }
  ads::Service& service() { return *ads::Service::current(); }
  // Initialised, with the first interstitial and video loaded.
  AdmobMediationManager* ready(bool consent = true) {
    boot();
    AdmobMediationManager* m = loadManager();
    m->initilaizeAds(consent);
    // Covers the few frames of initialisation plus the 1 s load.
    seconds(1.5);
    return m;
  }
  // Tells the two banners apart by position: the big one sits at custom coordinates, the top one
  // does not. The result is a copy, so one kept from before a later call still describes the
  // earlier overlay.
  std::optional<ads::Overlay> banner(bool big) {
    for (auto& o : service().overlays())
      if (o.format == ads::Format::Banner && (o.position == ads::AdPosition::Custom) == big) return o;
    return std::nullopt;
  }
};

TEST_F(AdsFacadeTest, TheManagerLoadsFromSceneDataAndTakesItsUnitIdsFromTheSettings) {
  // RewardedID is given both here and in the scene, to show that the setting wins.
  platform::Settings::set("ads.RewardedID", "settings-rewarded");
  boot();
  AdmobMediationManager* m = loadManager("        BannerID: scene-banner\n        RewardedID: scene-rewarded\n");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->BannerID, "scene-banner") << "without a setting the scene's value stands";
  EXPECT_EQ(m->RewardedID, "settings-rewarded");
  EXPECT_EQ(m->InterestitialID, "local-interstitial");
  EXPECT_EQ(m->AppID, "local-app");
  EXPECT_TRUE(m->m_consent);
  EXPECT_FALSE(m->is_initialized);
}

TEST_F(AdsFacadeTest, ConsentDecidesWhetherEveryRequestIsNonPersonalisedAndIsFixedOnceInitialised) {
  // The consent in force when initialisation completes is the one that counts. A second call
  // before that point replaces the first, so false then true ends without the extra; a later call
  // changes nothing.
  struct Case {
    const char* name;
    bool first;
    bool secondBeforeCompletion;  // the second call comes while the first is under way
    bool second;
    std::optional<std::string> expected;
  } cases[] = {
      {"false, then true after initialisation", false, false, true, "1"},
      {"true, then false after initialisation", true, false, false, std::nullopt},
      {"false, then true before completion", false, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case on a new engine, since the consent of an initialised manager is fixed.
    stop();
    boot();
    AdmobMediationManager* m = loadManager();
    m->initilaizeAds(c.first);
    if (c.secondBeforeCompletion) {
      // One frame on, initialisation is under way but not complete, which is the window the second
      // call needs.
      frames(1);
      m->initilaizeAds(c.second);
    }
    frames(5);
    ASSERT_TRUE(m->is_initialized);
    if (!c.secondBeforeCompletion) m->initilaizeAds(c.second);
    frames(5);
    // Initialisation puts up no banner, so both are shown here to give their requests something to
    // compare.
    m->showBanner();
    m->ShowLargeBanner(290, 257, 329, 67);
    EXPECT_EQ(npa(m->inter_request), c.expected);
    EXPECT_EQ(npa(m->rewarded_request), c.expected);
    EXPECT_EQ(npa(m->banner_request), c.expected);
    EXPECT_EQ(npa(m->bigBannerView_request), c.expected);
    // Checks what reached the service, here from the large banner shown last, and not just the
    // manager's own fields.
    EXPECT_EQ(service().lastRequest()->request.extra("npa"), c.expected);
  }
}

TEST_F(AdsFacadeTest, BeforeInitialisationThereIsNothingToShow) {
  boot();
  AdmobMediationManager* m = loadManager();
  RewardScreen* shop = screen("Shop");
  Capture log;
  m->showInterstitialAd();
  EXPECT_FALSE(m->showRewardedAd(shop));
  EXPECT_EQ(m->interstitial, nullptr);
  EXPECT_EQ(m->rewardBasedVideo, nullptr);
  EXPECT_FALSE(service().lastRequest().has_value()) << "nothing is requested before initialisation";
  m->showBanner();  // banners work in any state
  seconds(1);
  EXPECT_TRUE(banner(false)->visible);
}

TEST_F(AdsFacadeTest, ARewardedPressWithNothingLoadedRequestsAndTheNextPressShowsAndPaysOnce) {
  boot();
  AdmobMediationManager* m = loadManager();
  m->initilaizeAds(true);
  frames(5);  // initialised; the first video is still loading
  RewardScreen* shop = screen("Shop");
  Capture log;
  EXPECT_FALSE(m->showRewardedAd(shop));
  EXPECT_TRUE(log.contains("Cant Show Rewarded Video, Ad not Loaded Yet."));
  EXPECT_EQ(service().lastRequest()->format, ads::Format::Rewarded);
  EXPECT_EQ(service().lastRequest()->unitId, "local-rewarded");
  // Long enough for the video to load, and it still pays nothing: a refused press is not kept and
  // played later.
  seconds(5);
  EXPECT_EQ(shop->rewards, 0);

  EXPECT_TRUE(m->showRewardedAd(shop));
  EXPECT_EQ(m->RewardedcallbackObj.get(), shop);
  // 4.9 s and then 0.2 s bracket the video's 5 s: no reward at 4.9 s, one by 5.1 s.
  seconds(4.9);
  EXPECT_EQ(shop->rewards, 0) << "the video is still playing";
  seconds(0.2);
  EXPECT_EQ(shop->rewards, 1);
  EXPECT_EQ(shop->calledOn, std::this_thread::get_id());
  EXPECT_EQ(m->RewardedcallbackObj.get(), shop) << "the listener stays stored after the reward";
  EXPECT_FALSE(m->rewardBasedVideo->isLoaded()) << "the next video is on its way";
  seconds(1);
  EXPECT_TRUE(m->rewardBasedVideo->isLoaded());
  // Twice the length of a video, to show that the stored listener is not paid again.
  seconds(10);
  EXPECT_EQ(shop->rewards, 1);
}

TEST_F(AdsFacadeTest, TheLastListenerGivenIsCalledOnTheMainThreadEvenWhenTheVideoEndsElsewhere) {
  AdmobMediationManager* m = ready();
  // From here a video ends when the test says so, through closeFullScreen() or watchToEnd(), and
  // not by elapsed time.
  service().setControl(ads::Control::Manual);
  RewardScreen* menu = screen("Menu");
  RewardScreen* levels = screen("Levels");

  ASSERT_TRUE(m->showRewardedAd(menu));
  ASSERT_TRUE(service().closeFullScreen());  // closed early: no reward, and nothing loaded after it
  frames(1);
  EXPECT_EQ(menu->rewards, 0);
  // This refused press is also what requests the next video, which the second below lets load.
  EXPECT_FALSE(m->showRewardedAd(levels)) << "a video closed early keeps no replacement loaded";
  seconds(1);

  ASSERT_TRUE(m->showRewardedAd(levels));
  // The thread is joined before the checks, so the count of 0 that follows shows the reward
  // waiting for the next frame instead of running on the thread that ended the video.
  std::thread player([&] { service().watchToEnd(); });
  player.join();
  EXPECT_EQ(levels->rewards, 0);
  frames(1);
  EXPECT_EQ(levels->rewards, 1);
  EXPECT_EQ(levels->calledOn, std::this_thread::get_id());
  EXPECT_EQ(menu->rewards, 0);
}

TEST_F(AdsFacadeTest, AScreenGoneBeforeTheRewardIsSkippedAndTheNextVideoStillRequested) {
  AdmobMediationManager* m = ready();
  service().setControl(ads::Control::Manual);
  RewardScreen* shop = screen("Shop");
  ASSERT_TRUE(m->showRewardedAd(shop));
  // The screen has to be gone before the video ends, so the manager finds its stored listener
  // empty when the reward is due.
  platform::destroy(&shop->gameObject());
  frames(1);
  Capture log;
  service().watchToEnd();
  frames(1);
  EXPECT_TRUE(log.contains("no reward given"));
  EXPECT_EQ(service().lastRequest()->format, ads::Format::Rewarded);
}

TEST_F(AdsFacadeTest, AnInterstitialShowsWhenLoadedAndIsReplacedWhenClosed) {
  boot();
  AdmobMediationManager* m = loadManager();
  m->initilaizeAds(true);
  frames(5);
  Capture log;
  // Too early: five frames have passed of a 1 s load. The call shows nothing and is not kept for
  // later, as the count is 1 after the next call and not 2.
  AdsUtility::showAd(true);
  EXPECT_TRUE(log.contains("Interestitial Ad is not Loaded."));
  EXPECT_EQ(service().shownCount(ads::Format::Interstitial), 0);
  seconds(1);

  AdsUtility::showAd(false);
  EXPECT_EQ(service().shownCount(ads::Format::Interstitial), 1);
  seconds(1.1);  // headless: closes itself after a second
  EXPECT_FALSE(service().fullScreen().has_value());
  EXPECT_TRUE(log.contains("Interestitial Closed"));
  EXPECT_FALSE(m->interstitial->isLoaded());
  seconds(1);
  EXPECT_TRUE(m->interstitial->isLoaded()) << "closing requested the next one";
}

TEST_F(AdsFacadeTest, ShowingTheTopBannerAgainDestroysTheFirstView) {
  AdmobMediationManager* m = ready();
  Capture log;
  AdsUtility::showBanner();
  seconds(1);
  auto first = banner(false);
  ASSERT_TRUE(first && first->visible);
  AdsUtility::showBanner();
  // Held in a variable so that begin() and end() belong to the same container.
  auto overlays = service().overlays();
  EXPECT_EQ(std::count_if(overlays.begin(), overlays.end(), [](auto& o) { return o.format == ads::Format::Banner; }), 1);
  // Both views have the same format and position, so the id is what tells them apart.
  EXPECT_NE(banner(false)->id, first->id);
  seconds(1);
  EXPECT_EQ(log.count("Banner Loaded"), 2) << "one per view; the first view's handlers are gone";

  AdsUtility::hideBanner();
  EXPECT_FALSE(banner(false).has_value());
  EXPECT_EQ(m->bannerView, nullptr);
  AdsUtility::hideBanner();  // nothing to hide
}

TEST_F(AdsFacadeTest, BigBannerGeometryFollowsTheScreen) {
  // Results are in units of pixels * 160 / dpi: 1920x1080 at 480 dpi and 1280x720 at 320 dpi are
  // both 640x360, hence the equal rows. `expected` reads width, height, x, y. In these rows the
  // side changes x alone (329 or 6), and gameplay lowers y by 55 (67 to 12, 77 to 22). A position
  // that is neither Left nor Right gives x 0 and leaves the rest as it was.
  struct Case {
    int width, height;
    float dpi;
    BigBannerPosition position;
    bool isGamePlay;
    BigBannerGeometry expected;
  } cases[] = {
      {1920, 1080, 480, BigBannerPosition::Right, false, {290, 257, 329, 67}},
      {1920, 1080, 480, BigBannerPosition::Left, false, {290, 257, 6, 67}},
      {1920, 1080, 480, BigBannerPosition::Right, true, {290, 257, 329, 12}},
      {1920, 1080, 480, BigBannerPosition::Left, true, {290, 257, 6, 12}},
      {1280, 720, 320, BigBannerPosition::Right, false, {290, 257, 329, 67}},  // same units, other density
      {2400, 1080, 400, BigBannerPosition::Right, false, {436, 308, 492, 77}},
      {2400, 1080, 400, BigBannerPosition::Left, true, {436, 308, 9, 22}},
      {1334, 750, 326, BigBannerPosition::Right, false, {297, 262, 336, 68}},  // 654 x 368 units after truncation
      {1334, 750, 326, BigBannerPosition::Left, true, {297, 262, 6, 13}},
      {1920, 1080, 480, static_cast<BigBannerPosition>(2), false, {290, 257, 0, 67}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "@" + std::to_string(c.dpi) + " position " +
                 std::to_string(static_cast<int>(c.position)) + (c.isGamePlay ? " gameplay" : ""));
    EXPECT_EQ(AdsUtility::bigBannerGeometry(c.position, c.isGamePlay, {c.width, c.height, c.dpi}), c.expected);
  }
}

TEST_F(AdsFacadeTest, TheBigBannerIsAskedForAtItsPlaceAndReplacedOrHidden) {
  platform::App::setScreen({1920, 1080, 480});
  AdmobMediationManager* m = ready();
  AdsUtility::showBigBanner(BigBannerPosition::Left, false);
  AdsUtility::showBigBanner(BigBannerPosition::Right, false);
  seconds(1);
  auto big = banner(true);
  ASSERT_TRUE(big && big->visible);
  // At 480 dpi a unit is 480 / 160 = 3 pixels. The rectangle lists x and y first, whereas the
  // geometry starts with the size.
  EXPECT_EQ(big->rect, (ads::Rect{329 * 3, 67 * 3, 290 * 3, 257 * 3}));
  EXPECT_EQ(big->unitId, "local-bigbanner");
  auto overlays = service().overlays();
  EXPECT_EQ(overlays.size(), 1u) << "the left one was destroyed";
  AdsUtility::hideBigBanner();
  EXPECT_FALSE(banner(true).has_value());
  EXPECT_EQ(m->bigBannerView, nullptr);
}

TEST_F(AdsFacadeTest, TheManagerIsKeptAcrossScenesAndALaterDuplicateDestroysItself) {
  boot();
  // The returned builder keeps the pointer and not the text, so `fields` has to outlive the build
  // list; string literals do.
  auto managerScene = [](const char* fields) {
    return [fields] {
      platform::scene_file::buildFromString(std::string("objects:\n  - name: Ads\n    components:\n      - type: AdmobMediationManager\n") +
                                            fields);
    };
  };
  platform::SceneManager::setBuildList({{"boot", "", managerScene("        BannerID: first\n")},
                                        {"menu", "", managerScene("        BannerID: second\n")}});
  ASSERT_TRUE(platform::SceneManager::loadSceneImmediately(0));
  AdmobMediationManager* first = AdmobMediationManager::Instance();
  ASSERT_NE(first, nullptr);
  platform::SceneManager::loadScene(1);
  // Gives the requested scene time to load and its own manager time to go away.
  frames(2);
  EXPECT_EQ(AdmobMediationManager::Instance(), first);
  EXPECT_EQ(first->BannerID, "first");
  EXPECT_EQ(platform::findObjectsOfType<AdmobMediationManager>().size(), 1u);
}

TEST_F(AdsFacadeTest, WithoutAManagerAdvertisingCallsAreSkipped) {
  boot();
  Capture log;
  AdsUtility::showAd(true);
  AdsUtility::showBanner();
  AdsUtility::showBigBanner(BigBannerPosition::Right, true);
  AdsUtility::showRewardedVideo(nullptr);
  // Gives anything put off to a later frame the chance to show up before the checks.
  frames(5);
  EXPECT_EQ(log.count("no AdmobMediationManager"), 4);
  EXPECT_TRUE(service().overlays().empty());
}

}  // namespace
}  // namespace game::testing
