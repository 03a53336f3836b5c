#include "platform/services/ads/ads_module.h"

#include "platform/core/log.h"

namespace platform::ads {

AdsModule& adsModule() {
  static AdsModule m;
  return m;
}

void AdsModule::start() {
  if (service_) stop();
  service_ = std::make_shared<Service>(ServiceConfig::fromSettings());
  Service::setCurrent(service_);
  // A windowed run leaves full-screen ads to the player (the service's default there); a
  // headless one answers them by itself until a script takes over.
  view_ = std::make_unique<OverlayView>(service_);
  engine_ = &Engine::current();
  engine_->addSystem(this);
}

void AdsModule::stop() {
  bool sameEngine = engine_ && Engine::exists() && &Engine::current() == engine_;
  if (sameEngine) engine_->removeSystem(this);
  // The overlay objects live in the engine they were made in; after a restart they went with it.
  if (view_ && sameEngine) view_->clear();
  view_.reset();
  engine_ = nullptr;
  if (service_) service_->shutdown();
  if (Service::current() == service_) Service::setCurrent(nullptr);
  service_.reset();
}

void AdsModule::presentation() {
  if (!service_) return;
  service_->tick(Engine::current().clock().unscaledTime);
  if (view_) view_->sync();
}

}  // namespace platform::ads
