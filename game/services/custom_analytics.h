#pragma once
// Every design event goes through logDesignEvent; it is sent only while the analytics service
// is marked usable. The flag is set when the analytics service starts at boot (see module.cpp).
#include <optional>
#include <string>

namespace game {

class CustomAnalytics {
 public:
  static bool isAnalyticsAvailable;

  static void logDesignEvent(const std::string& eventName);

  // The milestone of an open mode's count: the smallest of 5, 10, ..., 50, 75, 100, 150,
  // 300, 450, 600, 1000 that is at least `count`; none above 1000.
  static std::optional<int> KillCountMilestone(int count);
};

}  // namespace game
