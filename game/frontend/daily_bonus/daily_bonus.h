#pragma once
// The daily-bonus dialog of the main menu and its offer rules: one bonus a day along a streak,
// due after a whole day, back to the first after two days, never again after the last.
#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game {

enum class BonusType { Coins = 0, WeaponUnlock = 1 };
inline std::span<const platform::EnumName> enumNames(BonusType) {
  static const platform::EnumName names[] = {{"Coins", 0}, {"WeaponUnlock", 1}};
  return names;
}

struct Bonus {
  BonusType bonusType = BonusType::Coins;
  int integer = 0;
  platform::Ref<platform::ui::Button> bonusButton;

  static void describe(platform::Describe<Bonus>& d);
};

class DailyBonus : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> dailyBonusUIObject;
  platform::Ref<platform::GameObject> crossButton;
  std::vector<platform::Ref<platform::ui::Text>> remainingDaysText;
  std::vector<platform::Ref<platform::GameObject>> unlockedDialog;
  std::vector<Bonus> dailyBonuses;
  int currentBonus = 0;

  void DailyBonusToggle(bool show);
  void GiveBonus(int index);

  void start() override;

  static void describe(platform::Describe<DailyBonus>& d);

 private:
  platform::Routine OfferProcess();
  platform::Routine ShowOffer(int n);
  void CountdownState(int b);
  void Offer(int n);
  void ResetStreak();
  void writeRemainingDays(int value);
};

}  // namespace game
