// The ad objects are thin handles on a service unit; the service keeps the state and the lock.
#include "platform/core/log.h"
#include "platform/services/ads/banner_view.h"
#include "platform/services/ads/interstitial_ad.h"
#include "platform/services/ads/rewarded_video_ad.h"

namespace platform::ads {
namespace {

// Never returns null, so the ad objects below use unit_ without a check. The fallback unit starts
// as Destroyed, the same state shutdown leaves behind, so both cases read alike.
std::shared_ptr<detail::Unit> makeUnit(const std::shared_ptr<Service>& service, Format format, std::string unitId,
                                       AdSize size, AdPosition position, int x, int y) {
  if (service) return service->createUnit(format, std::move(unitId), size, position, x, y);
  // Without a running service the object exists but never loads or shows.
  log::warnf("ads: no advertising service running; {} for {} stays empty", formatName(format), unitId);
  auto unit = std::make_shared<detail::Unit>();
  unit->format = format;
  unit->unitId = std::move(unitId);
  unit->state = detail::Unit::State::Destroyed;
  return unit;
}

}  // namespace

// ---------------------------------------------------------------- banner view

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position) : service_(Service::current()) {
  unit_ = makeUnit(service_.lock(), Format::Banner, std::move(unitId), size, position, 0, 0);
}

// The coordinates are in units, not pixels: rectLocked scales them by pixelsPerUnit, so x = 10 at
// 320 dpi lands at pixel 20.
BannerView::BannerView(std::string unitId, AdSize size, int x, int y) : service_(Service::current()) {
  unit_ = makeUnit(service_.lock(), Format::Banner, std::move(unitId), size, AdPosition::Custom, x, y);
}

BannerView::~BannerView() { destroy(); }

// The handle holds the service weakly and locks it for each call, so it does not keep the service
// alive; once that is gone, a load does nothing.
void BannerView::loadAd(const AdRequest& request) {
  if (auto s = service_.lock()) s->load(unit_, request);
}
// Only clears the hidden flag: the banner appears once it is also Loaded, so this may come before
// the load finishes.
void BannerView::show() {
  if (auto s = service_.lock()) s->setHidden(unit_, false);
}
void BannerView::hide() {
  if (auto s = service_.lock()) s->setHidden(unit_, true);
}
// May be called repeatedly, and the destructor calls it again, because destroyUnit returns early
// for a Destroyed unit. Setting the state here as well covers a service that is already gone.
void BannerView::destroy() {
  if (auto s = service_.lock()) s->destroyUnit(unit_);
  unit_->state = detail::Unit::State::Destroyed;
}
bool BannerView::isLoaded() const {
  auto s = service_.lock();
  return s && s->isLoaded(*unit_);
}
bool BannerView::isVisible() const {
  auto s = service_.lock();
  return s && s->isVisible(*unit_);
}
// Also true once the service has stopped or gone, even if destroy was never called.
bool BannerView::isDestroyed() const {
  auto s = service_.lock();
  return !s || !s->running() || unit_->state == detail::Unit::State::Destroyed;
}
Rect BannerView::rect() const {
  auto s = service_.lock();
  return s ? s->rectOf(*unit_) : Rect{};
}

// ---------------------------------------------------------------- interstitial

InterstitialAd::InterstitialAd(std::string unitId) : service_(Service::current()) {
  unit_ = makeUnit(service_.lock(), Format::Interstitial, std::move(unitId), {}, AdPosition::Top, 0, 0);
}
InterstitialAd::~InterstitialAd() { destroy(); }
void InterstitialAd::loadAd(const AdRequest& request) {
  if (auto s = service_.lock()) s->load(unit_, request);
}
bool InterstitialAd::isLoaded() const {
  auto s = service_.lock();
  return s && s->isLoaded(*unit_);
}
// False means no service, an ad that is not loaded, or another full-screen ad on screen. Closing
// returns the ad to Idle, so each show needs a fresh load.
bool InterstitialAd::show() {
  auto s = service_.lock();
  return s && s->show(unit_);
}
void InterstitialAd::destroy() {
  if (auto s = service_.lock()) s->destroyUnit(unit_);
  unit_->state = detail::Unit::State::Destroyed;
}

// ---------------------------------------------------------------- rewarded video

RewardedVideoAd::RewardedVideoAd(std::weak_ptr<Service> service) : service_(std::move(service)) {
  // The id stays empty until loadAd supplies one, so one object can serve several ids in turn.
  unit_ = makeUnit(service_.lock(), Format::Rewarded, "", {}, AdPosition::Top, 0, 0);
}
RewardedVideoAd::~RewardedVideoAd() = default;
void RewardedVideoAd::loadAd(const AdRequest& request, const std::string& unitId) {
  if (auto s = service_.lock()) s->load(unit_, request, &unitId);
}
bool RewardedVideoAd::isLoaded() const {
  auto s = service_.lock();
  return s && s->isLoaded(*unit_);
}
bool RewardedVideoAd::show() {
  auto s = service_.lock();
  return s && s->show(unit_);
}

}  // namespace platform::ads
