#include "game/services/module.h"

#include "game/services/admob_mediation_manager.h"
#include "game/services/custom_analytics.h"
#include "game/services/level_replay.h"
#include "platform/app/app.h"
#include "platform/core/engine.h"
#include "platform/services/analytics/analytics_service.h"
#include "platform/services/module.h"

namespace game::services {
namespace {

// The analytics check: usable once the service has started at boot with analytics allowed
// and its file open; the reason it is not is logged by the service.
class AnalyticsModule final : public platform::AppModule {
 public:
  const char* name() const override { return "analytics"; }
  void start() override {
    platform::analytics::Service* s = platform::analytics::Service::start();
    CustomAnalytics::isAnalyticsAvailable = s && s->available();
  }
  void stop() override {
    CustomAnalytics::isAnalyticsAvailable = false;
    platform::analytics::Service::stop();
  }
};

}  // namespace

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  platform::services::registerModule();
  platform::registerType<AdmobMediationManager>("AdmobMediationManager");
  platform::registerType<LevelReplay>("LevelReplay");
  static AnalyticsModule analytics;
  platform::App::addModule(&analytics);
  platform::Engine::onReset([] { AdmobMediationManager::_instance.reset(); });
}

}  // namespace game::services
