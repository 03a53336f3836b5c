#pragma once
// Starts the local advertising service with the app and hooks it into the engine's frame:
// the presentation phase answers loads, runs countdowns and delivers the service's events.
#include <memory>

#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/services/ads/ad_service.h"

namespace platform::ads {

class AdsModule final : public AppModule, public System {
 public:
  const char* name() const override { return "ads"; }
  void start() override;
  void stop() override;
  void presentation() override;

 private:
  std::shared_ptr<Service> service_;
  Engine* engine_ = nullptr;
};

AdsModule& adsModule();

}  // namespace platform::ads
