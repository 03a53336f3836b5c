#pragma once
// The daily bonus's stored keys. The names ending in an underscore are whole key names.
#include <string>

namespace game {

class Constants {
 public:
  Constants() = delete;

  static inline const std::string DAILY_BONUS_DONT_SHOW_AGAIN = "DAILY_BONUS_DONT_SHOW_AGAIN";
  static inline const std::string DAILY_BONUS_NUMBER = "DAILY_BONUS_NUMBER_";
  static inline const std::string DAILY_BONUS_LAST_TIME = "DAILY_BONUS_LAST_TIME_";

  // 1 (the default): the bonus may be offered.
  static void SetDailyBonusDontShowAgain(int value);
  static int GetDailyBonusDontShowAgain();
  static void SetDailyBonusNumber(int value);
  static int GetDailyBonusNumber();
  // A stored date-time text; empty when none was stored.
  static void SetDailyBonusLastTime(const std::string& value);
  static std::string GetDailyBonusLastTime();
};

}  // namespace game
