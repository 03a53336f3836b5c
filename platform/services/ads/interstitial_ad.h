#pragma once
// A full-screen advertisement between screens, with a close control. One load serves one
// showing; after it closes it must be loaded again.
#include <memory>
#include <string>

#include "platform/services/ads/ad_service.h"

namespace platform::ads {

class InterstitialAd {
 public:
  explicit InterstitialAd(std::string unitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  Event<>& onAdLoaded() { return unit_->loaded; }
  Event<const AdError&>& onAdFailedToLoad() { return unit_->failedToLoad; }
  Event<>& onAdOpening() { return unit_->opening; }
  Event<>& onAdClosed() { return unit_->closed; }

  void loadAd(const AdRequest& request);
  bool isLoaded() const;
  // Shows the loaded ad; false (logged) when nothing is loaded or another ad is on screen.
  bool show();
  void destroy();
  const std::string& unitId() const { return unit_->unitId; }

 private:
  std::weak_ptr<Service> service_;
  std::shared_ptr<detail::Unit> unit_;
};

}  // namespace platform::ads
