#pragma once
// The service's shared rewarded-video object (Service::rewardedVideo()). A video plays for its
// length with a countdown, pays a reward when it runs out, and may be closed early for nothing.
#include <memory>
#include <string>

#include "platform/services/ads/ad_service.h"

namespace platform::ads {

class RewardedVideoAd {
 public:
  explicit RewardedVideoAd(std::weak_ptr<Service> service);
  ~RewardedVideoAd();
  RewardedVideoAd(const RewardedVideoAd&) = delete;
  RewardedVideoAd& operator=(const RewardedVideoAd&) = delete;

  Event<>& onAdLoaded() { return unit_->loaded; }
  Event<const AdError&>& onAdFailedToLoad() { return unit_->failedToLoad; }
  Event<>& onAdOpening() { return unit_->opening; }
  Event<const Reward&>& onAdRewarded() { return unit_->rewarded; }
  Event<>& onAdClosed() { return unit_->closed; }

  // Loads a video for `unitId` (the unit of the last load is kept).
  void loadAd(const AdRequest& request, const std::string& unitId);
  bool isLoaded() const;
  bool show();

 private:
  std::weak_ptr<Service> service_;
  std::shared_ptr<detail::Unit> unit_;
};

}  // namespace platform::ads
