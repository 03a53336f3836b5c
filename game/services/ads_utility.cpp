/*
 * Looks the manager up anew for each advertising call and, when there is none, logs a warning and
 * does nothing else. Only the big banner needs work here: its size and place are computed from the
 * screen and passed on as plain numbers. showRewardedVideo drops the manager's true or false
 * answer.
 */
#include "game/services/ads_utility.h"

#include "game/services/admob_mediation_manager.h"
#include "platform/core/log.h"

namespace game {
namespace {

// The manager belongs in the boot scene; a run that starts elsewhere has no advertising.
AdmobMediationManager* manager() {
  AdmobMediationManager* m = AdmobMediationManager::Instance();
  if (!m) platform::log::warn("Ads: no AdmobMediationManager in the loaded scenes; advertising call skipped");
  return m;
}

}  // namespace

void AdsUtility::showAd(bool) {
  if (auto* m = manager()) m->showInterstitialAd();
}

void AdsUtility::showBanner() {
  if (auto* m = manager()) m->showBanner();
}

void AdsUtility::hideBanner() {
  if (auto* m = manager()) m->hideBanner();
}

// Pixels are first divided by dpi / 160. For 1920 x 1080 at 320 dpi, W and H are 960 and 540, and
// the banner is 436 x 385. On the right x is 960 - 32 - 436 = 492, on the left 9. The centred y of
// 78 becomes 93, or 38 during play.
BigBannerGeometry AdsUtility::bigBannerGeometry(BigBannerPosition position, bool isGamePlay,
                                                const platform::Screen& screen) {
  float s = screen.dpi / 160.0f;
  int W = static_cast<int>(static_cast<float>(screen.width) / s);
  int H = static_cast<int>(static_cast<float>(screen.height) / s);
  BigBannerGeometry g;
  g.width = static_cast<int>(static_cast<float>(W) / 2.2f);
  g.height = static_cast<int>(static_cast<float>(H) / 1.4f);
  switch (position) {
    case BigBannerPosition::Right: g.x = W - W / 30 - g.width; break;
    case BigBannerPosition::Left: g.x = W / 100; break;
    default: g.x = 0; break;
  }
  g.y = H / 2 - g.height / 2 + (isGamePlay ? -40 : 15);
  return g;
}

void AdsUtility::showBigBanner(BigBannerPosition position, bool isGamePlay) {
  AdmobMediationManager* m = manager();
  if (!m) return;
  BigBannerGeometry g = bigBannerGeometry(position, isGamePlay, platform::App::screen());
  m->ShowLargeBanner(g.width, g.height, g.x, g.y);
}

void AdsUtility::hideBigBanner() {
  if (auto* m = manager()) m->hideBigBanner();
}

void AdsUtility::showRewardedVideo(RewardedVideoListenrer* listener) {
  if (auto* m = manager()) m->showRewardedAd(listener);
}

void AdsUtility::log(const std::string& text) { platform::log::info(text); }

}  // namespace game
