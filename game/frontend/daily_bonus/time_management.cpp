/*
 * Measures how long ago the last daily bonus was claimed and keeps the countdown labels of the
 * main menu current. GetTheTimeDifference takes the measurement DailyBonus decides on, and update
 * rewrites the labels from the stored claim date about once a second.
 */
#include "game/frontend/daily_bonus/time_management.h"

#include <chrono>

#include "game/frontend/front_end.h"
#include "game/frontend/main_menu/main_menu_handler.h"
#include "game/state/constants.h"
#include "platform/core/instance_patterns.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

namespace game {

using platform::WallClock;

platform::Ref<TimeManagement> TimeManagement::instance;

void TimeManagement::awake() {
  // A duplicate removes its object but still measures once, as every keeper does when it loads:
  // only its offer-flag write outlives it, the kept keeper's measurement stands.
  platform::instances::keepFirst(instance, *this);
  GetTheTimeDifference();
}

void TimeManagement::GetTheTimeDifference() {
  auto now = WallClock::now();
  currentDate = {now, true};
  auto stored = frontend::readStoredDate(Constants::DAILY_BONUS_LAST_TIME);
  // Without a readable date, now is compared with itself, which gives zero days and leaves the
  // offer flag alone.
  bonusTimeDifference = TimeSpan::between(now, stored.value_or(now));
  if (platform::Store::hasKey(Constants::DAILY_BONUS_LAST_TIME)) {
    isNotFirstTime = true;
    // Set one second back so that the next update writes the countdown without waiting.
    timespent = platform::Time::time() - 1.0f;
  }
  // The flag is only ever raised here; DailyBonus::GiveBonus lowers it.
  if (bonusTimeDifference.days() > 0) Constants::SetDailyBonusDontShowAgain(1);
}

void TimeManagement::update() {
  if (!isNotFirstTime || platform::Time::time() - timespent < 1.0f) return;
  auto last = frontend::readStoredDate(Constants::DAILY_BONUS_LAST_TIME);
  // The date disappears after the last bonus or a streak reset; the labels then keep their last
  // text.
  if (!last) return;
  timespent = platform::Time::time();
  // Time left until 24 hours after the claim: claimed at 10:00 and read at 13:30, it is 20 hours
  // 30 minutes.
  bonusTime = TimeSpan::between(*last + std::chrono::hours(24), WallClock::now());
  nextBonusTimer = bonusTime.hms();
  if (MainMenuHandler* menu = MainMenuHandler::instance.get())
    for (auto& t : menu->remainingTimeText)
      if (t) t->setText(nextBonusTimer);
}

void TimeManagement::describe(platform::Describe<TimeManagement>& d) {
  d.field("isNotFirstTime", &TimeManagement::isNotFirstTime)
      .field("nextBonusTimer", &TimeManagement::nextBonusTimer)
      .field("timespent", &TimeManagement::timespent)
      .field("currentDate", &TimeManagement::currentDate)
      .field("bonusTimeDifference", &TimeManagement::bonusTimeDifference)
      .field("bonusTime", &TimeManagement::bonusTime)
      .method("GetTheTimeDifference", &TimeManagement::GetTheTimeDifference);
}

}  // namespace game
