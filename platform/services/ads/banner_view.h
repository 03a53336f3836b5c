#pragma once
// A banner view: a strip at the top or bottom of the screen, or a custom-size banner with its
// top-left corner at a place given in density-independent units. It shows itself when loaded.
#include <memory>
#include <string>

#include "platform/services/ads/ad_service.h"

namespace platform::ads {

class BannerView {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  BannerView(std::string unitId, AdSize size, int x, int y);
  ~BannerView();  // destroys the view when the caller has not
  BannerView(const BannerView&) = delete;
  BannerView& operator=(const BannerView&) = delete;

  Event<>& onAdLoaded() { return unit_->loaded; }
  Event<const AdError&>& onAdFailedToLoad() { return unit_->failedToLoad; }

  void loadAd(const AdRequest& request);
  void show();
  void hide();
  void destroy();

  const std::string& unitId() const { return unit_->unitId; }
  bool isLoaded() const;
  bool isVisible() const;
  bool isDestroyed() const;
  Rect rect() const;  // pixels

 private:
  std::weak_ptr<Service> service_;
  std::shared_ptr<detail::Unit> unit_;
};

}  // namespace platform::ads
