#pragma once
// The persistent time keeper of the daily bonus: measures the time since the last claim when
// it is created and after each claim, and writes the countdown to the next bonus each second.
#include <string>

#include "game/frontend/time_span.h"
#include "platform/core/component.h"

namespace game {

class TimeManagement : public platform::Behaviour {
 public:
  static platform::Ref<TimeManagement> instance;

  bool isNotFirstTime = false;
  std::string nextBonusTimer;
  float timespent = 0;
  DateTime currentDate;
  TimeSpan bonusTimeDifference;
  TimeSpan bonusTime;

  void GetTheTimeDifference();

  void awake() override;
  void update() override;

  static void describe(platform::Describe<TimeManagement>& d);
};

}  // namespace game
