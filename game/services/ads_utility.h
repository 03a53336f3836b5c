#pragma once
// What game code calls to show advertisements; every operation forwards to the persistent
// AdmobMediationManager. Calls are made for their effect: only the reward reaches back.
#include <string>

#include "game/services/big_banner_position.h"
#include "game/services/rewarded_video_listenrer.h"
#include "platform/app/app.h"

namespace game {

struct BigBannerGeometry {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const BigBannerGeometry&, const BigBannerGeometry&) = default;
};

class AdsUtility {
 public:
  static void showAd(bool unused);
  static void showBanner();
  static void hideBanner();
  static void showBigBanner(BigBannerPosition position, bool isGamePlay);
  static void hideBigBanner();
  static void showRewardedVideo(RewardedVideoListenrer* listener);
  static void log(const std::string& text);

  // The big banner's size and place in density-independent units on `screen`.
  static BigBannerGeometry bigBannerGeometry(BigBannerPosition position, bool isGamePlay, const platform::Screen& screen);
};

}  // namespace game
