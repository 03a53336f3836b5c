/*
 * Runs the life of three kinds of advertisement around one kept instance. initilaizeAds starts the
 * service, and its answer, OnInitializationComplete, creates the interstitial, fetches the
 * rewarded video and starts loading both; before that, the show calls for these two return without
 * effect. Banners work differently: a view is built at each show and destroyed at each hide.
 * Requests are built afresh from the stored consent, and callbacks that need the manager reach it
 * through a Ref, which they test because the manager may be gone by then.
 */
#include "game/services/admob_mediation_manager.h"

#include "platform/app/settings.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/instance_patterns.h"
#include "platform/core/log.h"

namespace game {

using platform::Ref;
namespace ads = platform::ads;
namespace log = platform::log;

Ref<AdmobMediationManager> AdmobMediationManager::_instance;

AdmobMediationManager* AdmobMediationManager::Instance() { return platform::instances::findAndKeep(_instance); }

void AdmobMediationManager::describe(platform::Describe<AdmobMediationManager>& d) {
  d.field("AppID", &AdmobMediationManager::AppID)
      .field("BannerID", &AdmobMediationManager::BannerID)
      .field("BigBannerID", &AdmobMediationManager::BigBannerID)
      .field("InterestitialID", &AdmobMediationManager::InterestitialID)
      .field("RewardedID", &AdmobMediationManager::RewardedID)
      .field("RewardedcallbackObj", &AdmobMediationManager::RewardedcallbackObj)
      .field("m_consent", &AdmobMediationManager::m_consent)
      .field("is_initialized", &AdmobMediationManager::is_initialized)
      .method("initilaizeAds", &AdmobMediationManager::initilaizeAds)
      .method("showBanner", &AdmobMediationManager::showBanner)
      .method("hideBanner", &AdmobMediationManager::hideBanner)
      .method("hideBigBanner", &AdmobMediationManager::hideBigBanner)
      .method("showInterstitialAd", &AdmobMediationManager::showInterstitialAd);
}

void AdmobMediationManager::awake() {
  // A second copy stops here, before it reads any ids.
  if (!platform::instances::keepFirst(_instance, *this)) return;
  // The ids are outside identifiers: the settings decide, a value in the scene is the fallback.
  auto setting = [](const char* key, const std::string& scene, const char* builtIn) {
    // Three levels: the setting, then the scene's value, then the built-in name. With no setting
    // and an empty scene field, BannerID becomes "local-banner".
    return platform::Settings::getString(key, scene.empty() ? builtIn : scene);
  };
  AppID = setting("ads.AppID", AppID, "local-app");
  BannerID = setting("ads.BannerID", BannerID, "local-banner");
  BigBannerID = setting("ads.BigBannerID", BigBannerID, "local-bigbanner");
  InterestitialID = setting("ads.InterestitialID", InterestitialID, "local-interstitial");
  RewardedID = setting("ads.RewardedID", RewardedID, "local-rewarded");
}

void AdmobMediationManager::onDestroy() {
  // An empty _instance does not stop the cleanup; only another live manager does.
  if (_instance.get() != this && _instance) return;  // a duplicate owns nothing
  DestroyBanner(bannerView, bannerHandlers_);
  DestroyBanner(bigBannerView, bigBannerHandlers_);
  // This must come before rewardBasedVideo is reset, because the handlers are removed through that
  // pointer.
  DetachServiceHandlers();
  if (interstitial) interstitial->destroy();
  interstitial.reset();
  rewardBasedVideo.reset();
}

ads::AdRequest AdmobMediationManager::buildRequest() const {
  ads::AdRequest request;
  // "npa" set to "1" is AdMob's extra for asking for non-personalised ads. With consent the
  // request carries no such extra.
  if (!m_consent) request.addExtra("npa", "1");
  return request;
}

void AdmobMediationManager::initilaizeAds(bool consent) {
  if (is_initialized) return;
  // Stored before the service is asked, since the first requests are built in the completion
  // callback and read it there.
  m_consent = consent;
  auto service = ads::Service::current();
  if (!service) {
    log::warn("Ads: no advertising service is running; ads are not initialised");
    return;
  }
  // The answer can arrive after this object is destroyed, so the callback holds a Ref and tests it
  // instead of capturing a bare this.
  Ref<AdmobMediationManager> self = this;
  service->initialize([self](const ads::InitializationStatus& status) {
    if (AdmobMediationManager* m = self.get()) m->OnInitializationComplete(status);
  });
}

void AdmobMediationManager::OnInitializationComplete(const ads::InitializationStatus& status) {
  // A restarted initialisation answers every call that asked for it; the first one does the work.
  if (is_initialized) return;
  for (const auto& adapter : status)
    log::infof("Adapter: {}, State: {}, Description: {}", adapter.name, adapter.ready ? "Ready" : "NotReady",
               adapter.description);

  interstitial = std::make_shared<ads::InterstitialAd>(InterestitialID);
  RequestInterstitial();
  Ref<AdmobMediationManager> self = this;
  interstitial->onAdLoaded().add([] { log::info("Interestitial Loaded"); });
  interstitial->onAdFailedToLoad().add(
      [](const ads::AdError& e) { log::infof("Interestitial Failed To Load: {}", e.message); });
  interstitial->onAdOpening().add([] { log::info("Interestitial Opening"); });
  // An interstitial is used up by one showing, so closing it starts the load of the next.
  interstitial->onAdClosed().add([self] {
    log::info("Interestitial Closed");
    if (AdmobMediationManager* m = self.get()) m->RequestInterstitial();
  });

  // The rewarded video comes from the service and is not created here. That is why its handler ids
  // are kept: DetachServiceHandlers needs them to take this manager's callbacks off an object it
  // shares.
  if (auto service = ads::Service::current()) rewardBasedVideo = service->rewardedVideo();
  if (rewardBasedVideo) {
    RequestRewardedVideo();
    rewardedHandlers_[0] = rewardBasedVideo->onAdLoaded().add([] { log::info("Rewarded Video Loaded"); });
    rewardedHandlers_[1] = rewardBasedVideo->onAdFailedToLoad().add(
        [](const ads::AdError& e) { log::infof("Rewarded Video Failed To Load: {}", e.message); });
    rewardedHandlers_[2] = rewardBasedVideo->onAdRewarded().add([self](const ads::Reward& reward) {
      log::infof("Rewarded Video Rewarded: {} {}", reward.type, reward.amount);
      AdmobMediationManager* m = self.get();
      if (!m) return;
      // The Ref is empty when the screen was destroyed while the video played. The cast then gives
      // null and the warning branch runs.
      platform::Component* screen = m->RewardedcallbackObj.get();
      if (auto* listener = dynamic_cast<RewardedVideoListenrer*>(screen)) {
        // The screen's reward is its own callback: its failure must not stop the next request.
        platform::Engine::current().guard(screen, "RewardedVideoComplete", [listener] { listener->RewardedVideoComplete(); });
      } else {
        log::warn("Rewarded Video: the screen that asked for it is gone; no reward given");
      }
      // Outside both branches, so the next video is requested whether or not a screen was there to
      // take the reward.
      m->RequestRewardedVideo();
    });
    rewardedHandlers_[3] = rewardBasedVideo->onAdClosed().add([] { log::info("Rewarded Video Closed"); });
  }
  // Set only once the ad objects exist and their handlers are attached. From here on,
  // initilaizeAds and repeated answers from the service return at once.
  is_initialized = true;
}

// Ids are matched to events by position: 0 loaded, 1 failed, 2 rewarded, 3 closed. A new handler
// must keep to the same index here and in OnInitializationComplete.
void AdmobMediationManager::DetachServiceHandlers() {
  if (!rewardBasedVideo) return;
  rewardBasedVideo->onAdLoaded().remove(rewardedHandlers_[0]);
  rewardBasedVideo->onAdFailedToLoad().remove(rewardedHandlers_[1]);
  rewardBasedVideo->onAdRewarded().remove(rewardedHandlers_[2]);
  rewardBasedVideo->onAdClosed().remove(rewardedHandlers_[3]);
}

void AdmobMediationManager::RequestInterstitial() {
  inter_request = buildRequest();
  if (interstitial) interstitial->loadAd(inter_request);
}

// The unit id goes along with each load, whereas the interstitial received its id when it was
// constructed.
void AdmobMediationManager::RequestRewardedVideo() {
  rewarded_request = buildRequest();
  if (rewardBasedVideo) rewardBasedVideo->loadAd(rewarded_request, RewardedID);
}

// Does nothing for an empty view, so hiding twice or hiding before the first show has no effect.
// Resetting the pointer at the end is what marks the slot as free; the old handler ids stay behind
// but are not used until the next show overwrites them.
void AdmobMediationManager::DestroyBanner(std::unique_ptr<ads::BannerView>& view, BannerHandlers& handlers) {
  if (!view) return;
  view->onAdLoaded().remove(handlers.loaded);
  view->onAdFailedToLoad().remove(handlers.failed);
  view->hide();
  view->destroy();
  view.reset();
}

void AdmobMediationManager::showBanner() {
  // The previous view is destroyed first, so there is at most one top banner and its handler ids
  // are removed before they are overwritten.
  DestroyBanner(bannerView, bannerHandlers_);
  bannerView = std::make_unique<ads::BannerView>(BannerID, ads::AdSize::adaptiveFullWidth(), ads::AdPosition::Top);
  bannerHandlers_.loaded = bannerView->onAdLoaded().add([] { log::info("Banner Loaded"); });
  bannerHandlers_.failed =
      bannerView->onAdFailedToLoad().add([](const ads::AdError& e) { log::infof("Banner Failed To Load: {}", e.message); });
  banner_request = buildRequest();
  bannerView->loadAd(banner_request);
}

// Same steps as showBanner, but with a custom size and an explicit x and y instead of a preset
// place. AdsUtility::bigBannerGeometry works these numbers out.
void AdmobMediationManager::ShowLargeBanner(int width, int height, int x, int y) {
  DestroyBanner(bigBannerView, bigBannerHandlers_);
  bigBannerView = std::make_unique<ads::BannerView>(BigBannerID, ads::AdSize::custom(width, height), x, y);
  bigBannerHandlers_.loaded = bigBannerView->onAdLoaded().add([] { log::info("Big Banner Loaded"); });
  bigBannerHandlers_.failed = bigBannerView->onAdFailedToLoad().add(
      [](const ads::AdError& e) { log::infof("Big Banner Failed To Load: {}", e.message); });
  bigBannerView_request = buildRequest();
  bigBannerView->loadAd(bigBannerView_request);
}

void AdmobMediationManager::hideBanner() { DestroyBanner(bannerView, bannerHandlers_); }
void AdmobMediationManager::hideBigBanner() { DestroyBanner(bigBannerView, bigBannerHandlers_); }

void AdmobMediationManager::showInterstitialAd() {
  if (!interstitial) return;  // not initialised yet
  if (interstitial->isLoaded()) {
    interstitial->show();
  } else {
    log::info("Interestitial Ad is not Loaded.");
    // Nothing is shown by this call; the load it starts can serve a later one.
    RequestInterstitial();
  }
}

// True means that show was called, not that a reward was earned; the reward arrives later through
// the listener. The load test comes before the listener test, so even a call with a null listener
// requests a video when none is loaded.
bool AdmobMediationManager::showRewardedAd(RewardedVideoListenrer* listener) {
  if (!rewardBasedVideo) return false;  // not initialised yet
  if (!rewardBasedVideo->isLoaded()) {
    log::info("Cant Show Rewarded Video, Ad not Loaded Yet.");
    RequestRewardedVideo();
    return false;
  }
  if (!listener) return false;
  // A cast across from the listener interface to the component that implements it. It is needed
  // because the Ref holds components, and the reward handler casts back the other way.
  auto* screen = dynamic_cast<platform::Component*>(listener);
  if (!screen) {
    log::error("Rewarded Video: the listener is not a scene component; the video is not shown");
    return false;
  }
  // Stored before show, because the reward handler reads this field to find whom to call.
  RewardedcallbackObj = screen;
  rewardBasedVideo->show();
  return true;
}

}  // namespace game
