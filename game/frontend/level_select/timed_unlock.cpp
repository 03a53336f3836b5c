/*
 * Keeps a button locked until a moment held in the store, so the wait goes on while the overlay is
 * disabled. onEnable() finds or creates that moment and starts Countdown(), which refreshes the
 * text once a second and ends through EndTimer(). Once the unlock flag is stored as 1, later
 * enables skip the countdown.
 */
#include "game/frontend/level_select/timed_unlock.h"

#include <chrono>

#include "game/frontend/front_end.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/store.h"

namespace game {

using platform::Store;
using platform::WallClock;

void TimedUnlock::onEnable() {
  if (Store::getInt(unlockPrefString) == 1) {
    EndTimer();
    return;
  }
  auto stored = frontend::readStoredDate(timePrefString);
  if (!Store::hasKey(timePrefString)) {
    // The end moment is stored, not the time left: with one minute to wait, an overlay enabled
    // again 50 seconds later resumes at about 10 seconds.
    auto moment = WallClock::now() + std::chrono::minutes(minutesToUnlock);
    frontend::writeStoredDate(timePrefString, moment);
    stored = moment;
  } else if (!stored) {
    // A value that is not a stored date-time cannot say when to unlock; start the countdown afresh.
    platform::log::warnf("{}: \"{}\" holds no stored date-time; the countdown starts again", gameObject().path(),
                         timePrefString);
    auto moment = WallClock::now() + std::chrono::minutes(minutesToUnlock);
    frontend::writeStoredDate(timePrefString, moment);
    stored = moment;
  }
  dateTime = {*stored, true};
  // Countdown() tests this span before its first wait, so it must be set before the routine
  // starts.
  timeSpan = TimeSpan::between(dateTime.value, WallClock::now());
  startRoutine(Countdown());
}

platform::Routine TimedUnlock::Countdown() {
  normalButton->setInteractable(false);
  for (;;) {
    // Only the minutes and seconds decide: the countdown is meant for spans below a day.
    if (timeSpan.minutes() < 0 || timeSpan.seconds() < 0) {
      // Stored before EndTimer() so that the next onEnable() takes the short path.
      Store::setInt(unlockPrefString, 1);
      EndTimer();
      co_return;
    }
    timerTextComponent->setText("UNLOCKS IN\n" + timeSpan.hms());
    co_await platform::realSeconds(1.0);
    timeSpan = TimeSpan::between(dateTime.value, WallClock::now());
  }
}

void TimedUnlock::EndTimer() {
  normalButton->setInteractable(true);
  gameObject().setActive(false);
  timerTextComponent->setText("");
}

void TimedUnlock::describe(platform::Describe<TimedUnlock>& d) {
  d.field("timeSpan", &TimedUnlock::timeSpan)
      .field("dateTime", &TimedUnlock::dateTime)
      .field("timePrefString", &TimedUnlock::timePrefString)
      .field("unlockPrefString", &TimedUnlock::unlockPrefString)
      .field("minutesToUnlock", &TimedUnlock::minutesToUnlock)
      .field("timerTextComponent", &TimedUnlock::timerTextComponent)
      .field("normalButton", &TimedUnlock::normalButton);
}

}  // namespace game
