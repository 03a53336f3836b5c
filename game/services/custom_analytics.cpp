/*
 * Sends named events to the analytics service and maps kill counts to milestones. Sending never
 * depends on the service being there: a cleared flag ends in a log line, and standard exceptions
 * raised while sending end in the error log.
 */
#include "game/services/custom_analytics.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "game/services/ads_utility.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/analytics/analytics_service.h"

namespace game {

bool CustomAnalytics::isAnalyticsAvailable = false;

void CustomAnalytics::logDesignEvent(const std::string& eventName) {
  if (!isAnalyticsAvailable) {
    AdsUtility::log("Analytics: the analytics service cannot be used; event not sent: " + eventName);
    return;
  }
  try {
    std::string name = eventName;
    // Spaces become underscores, so "level 3 won" is sent as "level_3_won".
    std::replace(name.begin(), name.end(), ' ', '_');
    platform::analytics::Service* service = platform::analytics::Service::current();
    // Caught just below, so a service that is not running is logged like a failed send.
    if (!service) throw std::runtime_error("the analytics service is not running");
    service->sendEvent(name);
    AdsUtility::log("Analytics: " + name);
    if (platform::Engine::exists()) platform::Time::setTimeScale(1);
  } catch (const std::exception& e) {
    platform::log::error(std::string("Analytics: Error in Analytics: ") + e.what());
  }
}

// The list must stay ascending, as the first match wins: 12 gives 15, 50 gives 50, 51 gives 75.
std::optional<int> CustomAnalytics::KillCountMilestone(int count) {
  static constexpr int milestones[] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 75, 100, 150, 300, 450, 600, 1000};
  for (int m : milestones)
    if (m >= count) return m;
  return std::nullopt;
}

}  // namespace game
