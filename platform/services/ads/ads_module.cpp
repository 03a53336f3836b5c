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
  // Until the overlays are drawn with a close control a player could press, a windowed run
  // answers full-screen ads the way a headless one does, so none stays up unseen.
  if (!App::headless()) {
    log::info("ads: overlays are not drawn in this build; full-screen ads answer by themselves");
    service_->setControl(Control::Auto);
  }
  engine_ = &Engine::current();
  engine_->addSystem(this);
}

void AdsModule::stop() {
  if (engine_ && Engine::exists() && &Engine::current() == engine_) engine_->removeSystem(this);
  engine_ = nullptr;
  if (service_) service_->shutdown();
  if (Service::current() == service_) Service::setCurrent(nullptr);
  service_.reset();
}

void AdsModule::presentation() {
  if (service_) service_->tick(Engine::current().clock().unscaledTime);
}

}  // namespace platform::ads
