/*
 * Exercises the advertising service from both sides: through the ad objects a game holds, and
 * through the commands and roots that scenario scripts use. The fixture builds an engine for each
 * test; settings such as latency and fill rate are set before start(), which starts the service
 * with them. Answers do not arrive inside the call that asks for them. Loads, openings, rewards
 * and closings are delivered while a later frame runs, so the tests step frames or seconds between
 * an action and its expectation. Who closes a full-screen ad depends on the control mode, and
 * tests that need exact timing choose manual control.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/app/scenario.h"
#include "platform/core/time.h"
#include "platform/services/ads/banner_view.h"
#include "platform/services/ads/interstitial_ad.h"
#include "platform/services/ads/rewarded_video_ad.h"
#include "platform/services/module.h"
#include "services_fixture.h"

namespace platform::testing {
namespace {

using ads::AdPosition;
using ads::AdRequest;
using ads::AdSize;

// Runs the service's scenario commands and roots without a whole scenario process.
struct StubContext final : scenario::Context {
  // The run methods do nothing, so a command cannot advance the engine behind the test's back; the
  // tests step the frames themselves.
  void runFrames(int) override {}
  void runSeconds(double) override {}
  Value evaluatePath(std::string_view) override { return {}; }
  // A reference has to refer to something, and there are no objects here, so throwing is the only
  // possible answer.
  GameObject& objectAt(std::string_view) override { throw scenario::ScriptError("no objects"); }
  double parseSeconds(std::string_view) override { return 0; }
  const std::string& dataDir() const override { return dir; }
  std::string dir;
};

// Calls a root with no arguments. An unknown name throws with that name in the message, so a
// missing registration shows up as a readable test failure.
Value root(const char* name) {
  StubContext ctx;
  const scenario::RootEntry* r = scenario::findRoot(name);
  if (!r) throw std::runtime_error(std::string("no root ") + name);
  return r->fn(ctx, {});
}
// The argument is the command's only word, as in "ads close". Each call gets a new context, so
// nothing carries over from one command to the next except the service's own state.
void command(const std::string& arg) {
  StubContext ctx;
  scenario::findCommand("ads")->fn(ctx, {arg});
}

using AdsServiceTest = AdsFixture;

TEST_F(AdsServiceTest, LoadsAnswerAfterTheirLatencyInRealTimeWhateverTheTimeScale) {
  // dueFrame is the latency times 60 frames a second: "0.5" is due on frame 30. A latency of "0"
  // still takes one frame, because the answer is delivered by the next frame and not by loadAd
  // itself.
  struct Case {
    const char* latency;
    int dueFrame;
    float timeScale;
  } cases[] = {{"1", 60, 1}, {"1", 60, 0}, {"0.5", 30, 0.0001f}, {"0", 1, 1},
               // Not a usable latency: the default second, never a clamped or endless wait.
               {"-3", 60, 1}, {"700", 60, 1}, {"inf", 60, 1}, {"nan", 60, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("latency ") + c.latency + ", time scale " + std::to_string(c.timeScale));
    // The framework has already run SetUp once for the test, so each case tears that down and
    // begins with a new engine and cleared settings.
    TearDown();
    SetUp();
    Settings::set("ads.load_latency", c.latency);
    start();
    // With a scale of 0, scaled time never moves, so a load that still arrives on its due frame
    // must be counting real time.
    Time::setTimeScale(c.timeScale);
    ads::InterstitialAd ad("unit-i");
    int loaded = 0;
    ad.onAdLoaded().add([&] { ++loaded; });
    ad.loadAd(AdRequest{});
    // Stops one frame short of the due frame, so the single frame that follows pins the arrival
    // exactly. For latency "0" this steps no frames at all.
    frames(c.dueFrame - 1);
    EXPECT_FALSE(ad.isLoaded());
    EXPECT_EQ(loaded, 0);
    frames(1);
    EXPECT_TRUE(ad.isLoaded());
    EXPECT_EQ(loaded, 1);
    // Two more seconds show that the event fires once per load and does not repeat.
    frames(120);
    EXPECT_EQ(loaded, 1);
  }
}

TEST_F(AdsServiceTest, WithoutFillALoadFailsAndIsNotRetried) {
  Settings::set("ads.fill_rate", "0");
  start();
  ads::InterstitialAd ad("unit-i");
  std::vector<std::string> errors;
  ad.onAdFailedToLoad().add([&](const ads::AdError& e) { errors.push_back(e.message); });
  ad.loadAd(AdRequest{});
  // The latency is left at its default of one second, so five seconds leave room for several
  // retries; a single error in the list rules them out.
  seconds(5);
  EXPECT_EQ(errors, std::vector<std::string>{"No fill"});
  EXPECT_FALSE(ad.isLoaded());
  EXPECT_FALSE(ad.show());
}

// Who answers a full-screen ad decides when it goes: headless runs close interstitials after a
// real second and watch videos out; a player closes interstitials; a script does everything.
TEST_F(AdsServiceTest, FullScreenAdsAnswerAccordingToWhoIsInControl) {
  struct Case {
    ads::Control control;
    ads::Format format;
    // Six seconds are the 0.9 and 5.1 stepped below, taken after the frame in which the ad opened.
    bool closedAfterSixSeconds;
    bool rewarded;
  } cases[] = {
      {ads::Control::Auto, ads::Format::Interstitial, true, false},
      {ads::Control::Player, ads::Format::Interstitial, false, false},
      {ads::Control::Manual, ads::Format::Interstitial, false, false},
      {ads::Control::Auto, ads::Format::Rewarded, true, true},
      {ads::Control::Player, ads::Format::Rewarded, true, true},
      {ads::Control::Manual, ads::Format::Rewarded, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ads::formatName(c.format)) + " control " + std::to_string(static_cast<int>(c.control)));
    TearDown();
    SetUp();
    Settings::set("ads.load_latency", "0");
    ads::Service& s = start();
    s.setControl(c.control);
    Time::setTimeScale(0);  // the ad's clock is real time
    std::vector<std::string> events;
    // One of these two is set in each case, and a null inter is what selects the video further
    // down. The test owns the interstitial itself, but gets the video from the service.
    std::unique_ptr<ads::InterstitialAd> inter;
    std::shared_ptr<ads::RewardedVideoAd> video;
    if (c.format == ads::Format::Interstitial) {
      inter = std::make_unique<ads::InterstitialAd>("unit-i");
      inter->onAdOpening().add([&] { events.push_back("opening"); });
      inter->onAdClosed().add([&] { events.push_back("closed"); });
      inter->loadAd({});
    } else {
      video = s.rewardedVideo();
      video->onAdOpening().add([&] { events.push_back("opening"); });
      video->onAdRewarded().add([&](const ads::Reward&) { events.push_back("rewarded"); });
      video->onAdClosed().add([&] { events.push_back("closed"); });
      video->loadAd({}, "unit-r");
    }
    frames(1);
    ASSERT_TRUE(inter ? inter->show() : video->show());
    // The opening event is delivered in this frame, not inside show().
    frames(1);
    EXPECT_EQ(s.shownCount(c.format), 1);
    EXPECT_TRUE(s.fullScreen().has_value());
    // One frame plus 0.9 s is still under the second after which automatic control closes an
    // interstitial.
    seconds(0.9);
    EXPECT_EQ(events, std::vector<std::string>{"opening"}) << "nothing answers before the first second";
    seconds(5.1);
    std::vector<std::string> expected{"opening"};
    if (c.rewarded) expected.push_back("rewarded");
    if (c.closedAfterSixSeconds) expected.push_back("closed");
    EXPECT_EQ(events, expected);
    // The service keeps reporting a full-screen ad until it is closed, so an ad that nobody
    // answered must still be there.
    EXPECT_EQ(s.fullScreen().has_value(), !c.closedAfterSixSeconds);
  }
}

TEST_F(AdsServiceTest, ARewardedVideoClosedEarlyPaysNothingAndWatchingItOutPaysOnceThenCloses) {
  Settings::set("ads.load_latency", "0");
  ads::Service& s = start();
  s.setControl(ads::Control::Manual);
  auto video = s.rewardedVideo();
  std::vector<std::string> events;
  video->onAdRewarded().add([&](const ads::Reward&) { events.push_back("rewarded"); });
  video->onAdClosed().add([&] { events.push_back("closed"); });

  video->loadAd({}, "unit-r");
  frames(1);
  ASSERT_TRUE(video->show());
  // Watching to the end queues both the reward and the closing; the next frame delivers them in
  // that order.
  EXPECT_TRUE(s.watchToEnd());
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "closed"}));

  events.clear();
  // The first load was used up by its showing, so the second part has to load again before show()
  // can succeed.
  video->loadAd({}, "unit-r");
  frames(1);
  ASSERT_TRUE(video->show());
  EXPECT_TRUE(s.closeFullScreen());
  EXPECT_FALSE(s.watchToEnd()) << "a closed video cannot pay out afterwards";
  frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  EXPECT_FALSE(video->isLoaded()) << "one load serves one showing";
  EXPECT_FALSE(video->show());
}

TEST_F(AdsServiceTest, EventsStartedOnAnotherThreadReachHandlersOnTheMainThread) {
  Settings::set("ads.load_latency", "0");
  ads::Service& s = start();
  s.setControl(ads::Control::Manual);
  auto video = s.rewardedVideo();
  std::thread::id rewardedOn;
  int rewards = 0;
  video->onAdRewarded().add([&](const ads::Reward&) {
    ++rewards;
    rewardedOn = std::this_thread::get_id();
  });
  video->loadAd({}, "unit-r");
  frames(1);
  ASSERT_TRUE(video->show());

  bool watched = false;
  // The join orders the write to watched before the read below, and it also guarantees that the
  // whole call has finished while no frame has run yet.
  std::thread player([&] { watched = s.watchToEnd(); });
  player.join();
  EXPECT_TRUE(watched);
  EXPECT_EQ(rewards, 0) << "nothing is delivered off the main thread";
  frames(1);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rewardedOn, std::this_thread::get_id());
}

TEST_F(AdsServiceTest, DetachedHandlersAndDestroyedObjectsHearNothingMore) {
  start();
  int loaded = 0;
  {
    // Both banners are dropped or detached while their loads are still pending: the default
    // latency is a second and no frame has been stepped.
    ads::BannerView gone("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
    gone.onAdLoaded().add([&] { ++loaded; });
    gone.loadAd({});
    gone.destroy();
  }
  ads::BannerView detached("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  int token = detached.onAdLoaded().add([&] { ++loaded; });
  detached.loadAd({});
  detached.onAdLoaded().remove(token);
  seconds(2);
  EXPECT_EQ(loaded, 0);
  // This also proves that the load did succeed, so the zero count comes from the detached handler
  // and not from a missing answer.
  EXPECT_TRUE(detached.isVisible()) << "a banner shows itself when loaded";
}

TEST_F(AdsServiceTest, BannersSitAtTheirPlaceInPixelsAndShowOnlyOnceLoaded) {
  App::setScreen({1920, 1080, 480});  // 3 pixels a unit: 640 x 360 units
  services::registerModule();
  Settings::set("ads.load_latency", "0.5");
  start();
  ads::BannerView top("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  ads::BannerView big("unit-bb", AdSize::custom(290, 257), 329, 67);
  top.loadAd({});
  big.loadAd({});
  // The rectangle is known before the load is answered, while the visible root stays false until
  // then.
  EXPECT_EQ(top.rect(), (ads::Rect{0, 0, 1920, 54 * 3}));  // full width, 15% of 360 units tall
  EXPECT_EQ(big.rect(), (ads::Rect{329 * 3, 67 * 3, 290 * 3, 257 * 3}));
  EXPECT_FALSE(root("ads.banner.visible").boolean);
  // The root reports units where rect() reports pixels: the left edge of 987 pixels comes back as
  // 329.
  Value rect = root("ads.bigbanner.rect");
  ASSERT_EQ(rect.kind, Value::Kind::Vector);
  EXPECT_EQ(rect.vector, (std::vector<float>{329, 67, 290, 257}));

  seconds(0.5);
  EXPECT_TRUE(root("ads.banner.visible").boolean);
  EXPECT_TRUE(root("ads.bigbanner.visible").boolean);
  top.hide();
  EXPECT_FALSE(root("ads.banner.visible").boolean);
  top.show();
  EXPECT_TRUE(root("ads.banner.visible").boolean);
  big.destroy();
  EXPECT_EQ(root("ads.bigbanner.rect").kind, Value::Kind::Null);
  EXPECT_TRUE(big.isDestroyed());
}

TEST_F(AdsServiceTest, InitialisationCompletesAFewFramesLaterAndARestartAnswersEveryCaller) {
  ads::Service& s = start();
  std::vector<int> completed;
  s.initialize([&](const ads::InitializationStatus& st) {
    EXPECT_FALSE(st.empty());
    completed.push_back(1);
  });
  // Initialisation needs three frames. The second call comes after two and starts the count again,
  // so two more leave it unfinished; the third answers both callers in the order they asked.
  frames(2);
  s.initialize([&](const ads::InitializationStatus&) { completed.push_back(2); });
  frames(2);
  EXPECT_TRUE(completed.empty()) << "the second call started it again";
  EXPECT_FALSE(s.initialized());
  frames(1);
  EXPECT_EQ(completed, (std::vector<int>{1, 2}));
  EXPECT_TRUE(s.initialized());
  // Further frames must not call either callback again.
  frames(10);
  EXPECT_EQ(completed.size(), 2u);
}

TEST_F(AdsServiceTest, ScenarioCommandsDriveFullScreenAdsAndRootsReportRequests) {
  services::registerModule();
  Settings::set("ads.load_latency", "0");
  start();
  // The two exception types tell a valid command that cannot be carried out now, with no ad
  // showing, from a word the command does not know.
  EXPECT_THROW(command("close"), scenario::Failure);
  EXPECT_THROW(command("watch"), scenario::Failure);
  EXPECT_THROW(command("sideways"), scenario::ScriptError);
  EXPECT_EQ(root("ads.requests.last.npa").kind, Value::Kind::Null);

  command("manual");
  ads::InterstitialAd ad("unit-i");
  ad.loadAd(AdRequest{}.addExtra("npa", "1"));
  // The request is visible to roots as soon as loadAd is called, before any frame has answered it.
  // Extras are read by their key.
  EXPECT_EQ(root("ads.requests.last.npa").text, "1");
  EXPECT_EQ(root("ads.requests.last.unit").text, "unit-i");
  frames(1);
  ASSERT_TRUE(ad.show());
  seconds(3);
  EXPECT_EQ(root("ads.showing").text, "interstitial") << "manual control: it waits for the script";
  EXPECT_EQ(root("ads.shown.interstitial").number, 1);
  EXPECT_THROW(command("watch"), scenario::Failure) << "an interstitial is not a video";
  command("close");
  frames(1);
  EXPECT_EQ(root("ads.showing").text, "none");

  command("auto");
  // The same object can be loaded again after its showing. This request has no extras, so "npa"
  // goes back to Null and does not keep the earlier value.
  ad.loadAd(AdRequest{});
  EXPECT_EQ(root("ads.requests.last.npa").kind, Value::Kind::Null);
  frames(1);
  ASSERT_TRUE(ad.show());
  seconds(1);
  EXPECT_EQ(root("ads.showing").text, "none");
  // The count runs on across both control modes.
  EXPECT_EQ(root("ads.shown.interstitial").number, 2);
}

TEST_F(AdsServiceTest, AStoppedServiceLeavesItsObjectsInert) {
  ads::Service& s = start();
  auto video = s.rewardedVideo();
  ads::BannerView banner("unit-b", AdSize::adaptiveFullWidth(), AdPosition::Top);
  // The banner and the video outlive the service here, so their calls must do nothing. TearDown
  // stops the module a second time, which therefore has to be harmless.
  ads::adsModule().stop();
  banner.loadAd({});
  video->loadAd({}, "unit-r");
  // Two seconds, well past the default latency, so a load that was still being served would have
  // been answered.
  frames(120);
  EXPECT_FALSE(banner.isLoaded());
  EXPECT_TRUE(banner.isDestroyed());
  EXPECT_FALSE(video->show());
}

}  // namespace
}  // namespace platform::testing
