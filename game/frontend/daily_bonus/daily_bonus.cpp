/*
 * Runs the daily-bonus dialog as a cycle of measuring, offering and claiming. OfferProcess reads
 * the whole days since the last claim from TimeManagement and picks a countdown, an offer or a
 * streak reset; GiveBonus pays out, records the claim and starts OfferProcess again. The streak
 * index, the offer flag and the last claim's date live in the store, so they outlast the scene.
 * TimeManagement raises the offer flag and a claim clears it.
 */
#include "game/frontend/daily_bonus/daily_bonus.h"

#include <string>

#include "game/frontend/daily_bonus/time_management.h"
#include "game/frontend/front_end.h"
#include "game/frontend/main_menu/main_menu_handler.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/frontend/ui_anim/coin_animation_manager.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"

namespace game {

using platform::Store;

void Bonus::describe(platform::Describe<Bonus>& d) {
  d.field("bonusType", &Bonus::bonusType).field("integer", &Bonus::integer).field("bonusButton", &Bonus::bonusButton);
}

void DailyBonus::start() { startRoutine(OfferProcess()); }

void DailyBonus::DailyBonusToggle(bool show) {
  frontend::click();
  dailyBonusUIObject->setActive(show);
}

// Needs the keeper's measurement, which it reads only after the one-second wait, so a claim that
// has just been recorded is already counted.
platform::Routine DailyBonus::OfferProcess() {
  co_await platform::seconds(1.0);
  TimeManagement* keeper = TimeManagement::instance.get();
  if (!keeper) {
    platform::log::warnf("{}: the daily bonus needs a TimeManagement in the scene", gameObject().path());
    co_return;
  }
  // The whole-days part, truncated toward zero: 23 hours give 0, 47 hours give 1.
  const int d = keeper->bonusTimeDifference.days();
  // Locks the buttons first even when an offer may follow; ShowOffer runs a frame later and opens
  // the offered one again.
  if (d == 0) CountdownState(Constants::GetDailyBonusNumber());
  // With the flag at 1, a missing claim date means a new streak, one whole day continues it and
  // two or more break it.
  if (Constants::GetDailyBonusDontShowAgain() == 1) {
    if (!Store::hasKey(Constants::DAILY_BONUS_LAST_TIME)) Offer(0);
    else if (d == 1) Offer(Constants::GetDailyBonusNumber());
    else if (d >= 2) ResetStreak();
  } else if (d == 0) {
    CountdownState(Constants::GetDailyBonusNumber());
  }
}

// Shows the waiting state for bonus b: no button can be pressed, and only the countdown label of
// the coming bonus is visible.
void DailyBonus::CountdownState(int b) {
  crossButton->setActive(true);
  for (auto& bonus : dailyBonuses)
    if (bonus.bonusButton) bonus.bonusButton->setInteractable(false);
  const int L = static_cast<int>(dailyBonuses.size());
  if (MainMenuHandler* menu = MainMenuHandler::instance.get()) {
    // Label i belongs to bonus i + 1, because the first bonus has no countdown. With 7 bonuses
    // there are labels 0 to 5; b = 2 shows label 1, and b = 0 hides them all.
    for (int i = 0; i <= L - 2 && i < static_cast<int>(menu->remainingTimeText.size()); ++i) {
      auto& text = menu->remainingTimeText[static_cast<std::size_t>(i)];
      if (!text) continue;
      if (platform::GameObject* parent = text->gameObject().parentObject()) parent->setActive(b == i + 1);
    }
  }
  // The coming bonus still counts here: 7 bonuses at index 2 leave 5, while Offer writes 4 for the
  // same index because today's is on the table.
  writeRemainingDays(L - Constants::GetDailyBonusNumber());
}

void DailyBonus::Offer(int n) {
  if (n < 0 || n >= static_cast<int>(dailyBonuses.size())) {
    platform::log::errorf("{}: DailyBonus has no bonus {} (dailyBonuses holds {})", gameObject().path(), n,
                          dailyBonuses.size());
    return;
  }
  currentBonus = n;
  writeRemainingDays(static_cast<int>(dailyBonuses.size()) - n - 1);
  startRoutine(ShowOffer(n));
}

platform::Routine DailyBonus::ShowOffer(int n) {
  co_await platform::nextFrame();
  dailyBonusUIObject->setActive(true);
  if (SoundManager* s = SoundManager::Instance()) s->WhooshSound();
  for (std::size_t i = 0; i < dailyBonuses.size(); ++i)
    if (dailyBonuses[i].bonusButton) dailyBonuses[i].bonusButton->setInteractable(static_cast<int>(i) == n);
  if (n < 0 || n >= static_cast<int>(dailyBonuses.size())) co_return;
  if (auto& button = dailyBonuses[static_cast<std::size_t>(n)].bonusButton) {
    platform::Transform& t = button->transform();
    // Endless pulse between the button's current scale and 1.1 times it, one second each way.
    platform::tween::scale(t, t.localScale() * 1.1f, 1.0f).setLoops(-1, platform::tween::LoopType::Yoyo);
  }
}

// The restarted OfferProcess still sees the old difference of two or more days, but the deleted
// key is tested first, so it offers bonus 0 instead of resetting again.
void DailyBonus::ResetStreak() {
  Constants::SetDailyBonusNumber(0);
  Store::deleteKey(Constants::DAILY_BONUS_LAST_TIME);
  startRoutine(OfferProcess());
}

void DailyBonus::GiveBonus(int n) {
  frontend::click();
  if (n < 0 || n >= static_cast<int>(dailyBonuses.size())) {
    platform::log::errorf("{}: GiveBonus({}) names no bonus (dailyBonuses holds {})", gameObject().path(), n,
                          dailyBonuses.size());
    return;
  }
  const int L = static_cast<int>(dailyBonuses.size());
  Bonus& bonus = dailyBonuses[static_cast<std::size_t>(n)];
  if (bonus.bonusType == BonusType::WeaponUnlock) {
    GameData::SetBikeStatus(1);
    GameData::SetCarStatus(1);
    GameData::SetWeaponStatus(1);
    for (auto& dialog : unlockedDialog)
      if (dialog) dialog->setActive(true);
  } else {
    if (MainMenuHandler* menu = platform::findObjectOfType<MainMenuHandler>()) menu->AddCoins(bonus.integer);
    if (CoinAnimationManager* coins = CoinAnimationManager::instance.get())
      if (bonus.bonusButton) coins->SpawnCoins(bonus.bonusButton->transform().position());
  }
  if (bonus.bonusButton) bonus.bonusButton->setInteractable(false);
  Constants::SetDailyBonusDontShowAgain(0);
  // The new date must be stored before GetTheTimeDifference runs below; measured against the old
  // claim, a day or more would set the offer flag back to 1.
  frontend::writeStoredDate(Constants::DAILY_BONUS_LAST_TIME, platform::WallClock::now());
  // With 7 bonuses, claiming index 2 stores 3; claiming index 6 removes the date instead. Without
  // a date the difference is zero, so the cleared flag is not raised again.
  if (n + 1 < L) Constants::SetDailyBonusNumber(n + 1);
  else Store::deleteKey(Constants::DAILY_BONUS_LAST_TIME);  // the streak is finished; the index stays
  if (TimeManagement* keeper = TimeManagement::instance.get()) keeper->GetTheTimeDifference();
  startRoutine(OfferProcess());
  dailyBonusUIObject->setActive(false);
}

void DailyBonus::writeRemainingDays(int value) {
  for (auto& t : remainingDaysText)
    if (t) t->setText(std::to_string(value));
}

void DailyBonus::describe(platform::Describe<DailyBonus>& d) {
  d.field("dailyBonusUIObject", &DailyBonus::dailyBonusUIObject)
      .field("crossButton", &DailyBonus::crossButton)
      .field("remainingDaysText", &DailyBonus::remainingDaysText)
      .field("unlockedDialog", &DailyBonus::unlockedDialog)
      .field("dailyBonuses", &DailyBonus::dailyBonuses)
      .field("currentBonus", &DailyBonus::currentBonus)
      .method("DailyBonusToggle", &DailyBonus::DailyBonusToggle)
      .method("GiveBonus", &DailyBonus::GiveBonus);
}

}  // namespace game
