/*
 * Reads and writes the daily bonus's three values straight through to the store. No copy is kept
 * here, so the getters decide what an unset key means.
 */
#include "game/state/constants.h"

#include "platform/store/store.h"

namespace game {

using platform::Store;

void Constants::SetDailyBonusDontShowAgain(int value) { Store::setInt(DAILY_BONUS_DONT_SHOW_AGAIN, value); }
int Constants::GetDailyBonusDontShowAgain() { return Store::getInt(DAILY_BONUS_DONT_SHOW_AGAIN, 1); }
void Constants::SetDailyBonusNumber(int value) { Store::setInt(DAILY_BONUS_NUMBER, value); }
// Reads 0 until a number has been stored.
int Constants::GetDailyBonusNumber() { return Store::getInt(DAILY_BONUS_NUMBER, 0); }
void Constants::SetDailyBonusLastTime(const std::string& value) { Store::setString(DAILY_BONUS_LAST_TIME, value); }
std::string Constants::GetDailyBonusLastTime() { return Store::getString(DAILY_BONUS_LAST_TIME); }

}  // namespace game
