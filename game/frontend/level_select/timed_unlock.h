#pragma once
// An overlay that keeps a button disabled until a stored moment has passed, counting down on it.
#include <string>

#include "game/frontend/time_span.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

class TimedUnlock : public platform::Behaviour {
 public:
  TimeSpan timeSpan;
  DateTime dateTime;
  std::string timePrefString = "TIMED_UNLOCK_";
  std::string unlockPrefString = "UNLOCK_STATUS_";
  int minutesToUnlock = 1;
  platform::Ref<platform::ui::Text> timerTextComponent;
  platform::Ref<platform::ui::Button> normalButton;

  void onEnable() override;

  static void describe(platform::Describe<TimedUnlock>& d);

 private:
  platform::Routine Countdown();
  void EndTimer();
};

}  // namespace game
