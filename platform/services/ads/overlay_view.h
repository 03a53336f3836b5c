#pragma once
// Draws what the advertising service has on screen as interface objects on a canvas of its
// own, kept across scene loads and sorted above the game's canvases:
//
//   /AdsOverlay                      Canvas (screen overlay, one canvas unit = one pixel)
//     Banner<id>                     a strip at the banner's place and size
//     Interstitial                   full screen
//       Close                        Button: closes the interstitial
//     RewardedVideo                  full screen
//       Countdown                    Text: the seconds left before the reward
//       Close                        Button: closes the video early, without reward
//
// The objects follow the service's state once a frame (after the service's tick): an ad's
// object is active while the ad is on screen and goes when the ad closes or is destroyed.
// The canvas is made when the first ad appears and kept from then on.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/services/ads/ad_service.h"

namespace platform {
class GameObject;
}
namespace platform::ui {
class RectTransform;
class Text;
}  // namespace platform::ui

namespace platform::ads {

class OverlayView {
 public:
  static constexpr const char* kRootName = "AdsOverlay";
  // Above anything a scene sets; the interface draws and hit-tests canvases by this order.
  static constexpr int kSortingOrder = 30000;

  explicit OverlayView(std::weak_ptr<Service> service);
  ~OverlayView();
  OverlayView(const OverlayView&) = delete;
  OverlayView& operator=(const OverlayView&) = delete;

  // Brings the objects in line with the service's overlays; main thread, once a frame.
  void sync();
  // Removes every object this view made, in the engine they live in (the current one).
  void clear();

  GameObject* root() const;
  // The object drawing the ad with this service id, or null.
  GameObject* objectFor(uint64_t id) const;

 private:
  struct Item {
    uint64_t id = 0;
    Format format = Format::Banner;
    Ref<GameObject> object;
    Ref<ui::RectTransform> rect;
    Ref<ui::Text> countdown;
    int shownSeconds = -1;
  };
  GameObject& ensureRoot();
  Item make(const Overlay& overlay);
  void place(Item& item, const Overlay& overlay);

  std::weak_ptr<Service> service_;
  Ref<GameObject> root_;
  std::vector<Item> items_;
};

}  // namespace platform::ads
