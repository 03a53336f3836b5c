#pragma once
// Starts the local advertising service with the app and hooks it into the engine's frame:
// the presentation phase answers loads, runs countdowns, delivers the service's events and
// brings the drawn overlays in line with what is on screen.
#include <memory>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/services/ads/ad_service.h"
#include "platform/services/ads/overlay_view.h"

namespace platform::ads {

class AdsModule final : public AppModule, public System {
 public:
  const char* name() const override { return "ads"; }
  void start() override;
  void stop() override;
  void presentation() override;

  // The drawn overlays of the running service, or null.
  OverlayView* overlayView() { return view_.get(); }

 private:
  std::shared_ptr<Service> service_;
  std::unique_ptr<OverlayView> view_;
  Engine* engine_ = nullptr;
};

AdsModule& adsModule();

}  // namespace platform::ads
