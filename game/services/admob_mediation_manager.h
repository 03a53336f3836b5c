#pragma once
// The one persistent owner of the advertising service's objects: it starts the service after
// the consent question, builds every request, keeps one interstitial and one rewarded video
// loaded and calls the requesting screen back when a rewarded video pays out.
#include <memory>
#include <string>

#include "game/services/rewarded_video_listenrer.h"
#include "platform/core/component.h"
#include "platform/services/ads/banner_view.h"
#include "platform/services/ads/interstitial_ad.h"
#include "platform/services/ads/rewarded_video_ad.h"

namespace game {

class AdmobMediationManager : public platform::Behaviour {
 public:
  // Unit ids come from the settings (ads.AppID, ads.BannerID, ...) when the manager loads.
  std::string AppID;
  std::string BannerID;
  std::string BigBannerID;
  std::string InterestitialID;
  std::string RewardedID;
  std::shared_ptr<platform::ads::InterstitialAd> interstitial;
  std::shared_ptr<platform::ads::RewardedVideoAd> rewardBasedVideo;
  // A RewardedVideoListenrer (a screen component).
  platform::Ref<platform::Component> RewardedcallbackObj;
  std::unique_ptr<platform::ads::BannerView> bannerView;
  std::unique_ptr<platform::ads::BannerView> bigBannerView;
  bool m_consent = true;
  bool is_initialized = false;
  platform::ads::AdRequest inter_request;
  platform::ads::AdRequest rewarded_request;
  platform::ads::AdRequest banner_request;
  platform::ads::AdRequest bigBannerView_request;
  static platform::Ref<AdmobMediationManager> _instance;

  static AdmobMediationManager* Instance();

  void initilaizeAds(bool consent);
  void showBanner();
  void ShowLargeBanner(int width, int height, int x, int y);
  void hideBanner();
  void hideBigBanner();
  void showInterstitialAd();
  bool showRewardedAd(RewardedVideoListenrer* listener);

  void awake() override;
  void onDestroy() override;

  static void describe(platform::Describe<AdmobMediationManager>& d);

 private:
  struct BannerHandlers {
    int loaded = 0;
    int failed = 0;
  };
  platform::ads::AdRequest buildRequest() const;
  void OnInitializationComplete(const platform::ads::InitializationStatus& status);
  void RequestInterstitial();
  void RequestRewardedVideo();
  void DestroyBanner(std::unique_ptr<platform::ads::BannerView>& view, BannerHandlers& handlers);
  void DetachServiceHandlers();

  BannerHandlers bannerHandlers_;
  BannerHandlers bigBannerHandlers_;
  int rewardedHandlers_[4] = {0, 0, 0, 0};
};

}  // namespace game
