/*
 * Turns each piece of progress into one store key and reads or writes it on the spot. Per-chapter
 * and per-item keys are a prefix plus the index, and setters and getters share the same builders,
 * so both sides address the same entry. Starting ownership needs no write: it is the default a
 * getter passes when the key is unset.
 */
#include "game/state/game_data.h"

#include "platform/store/store.h"

namespace game {

using platform::Store;

int GameData::Coins() { return Store::getInt("Coins", 0); }
void GameData::Coins(int value) { Store::setInt("Coins", value); }

std::string GameData::chapterLockKey(int chapterIndex) { return "ChapterLockStatus" + std::to_string(chapterIndex); }
std::string GameData::unlockedLevelsKey(int chapterIndex) { return "UnlockedLevels_" + std::to_string(chapterIndex); }
std::string GameData::bikeKey(int bikeID) { return "BikeID_" + std::to_string(bikeID); }
std::string GameData::carKey(int carID) { return "CarID_" + std::to_string(carID); }
std::string GameData::weaponKey(int weaponID) { return "WeaponStatus_" + std::to_string(weaponID); }

void GameData::UnlockChapter(int chapterIndex) { Store::setInt(chapterLockKey(chapterIndex), 1); }
// Overwrites the stored count, so passing a smaller `levels` locks levels again.
void GameData::UnlockLevel(int chapterIndex, int levels) { Store::setInt(unlockedLevelsKey(chapterIndex), levels); }
int GameData::GetUnlockedLevels(int chapterIndex) {
  return Store::getInt(unlockedLevelsKey(chapterIndex), chapterIndex == 3 ? 10 : 1);
}

void GameData::SetBikeStatus(int bikeID) { Store::setInt(bikeKey(bikeID), 1); }
// With nothing stored, bike 0 reads 1 and bike 2 reads 0.
int GameData::GetBikeStatus(int bikeID) { return Store::getInt(bikeKey(bikeID), bikeID == 0 ? 1 : 0); }
void GameData::SetCarStatus(int carID) { Store::setInt(carKey(carID), 1); }
int GameData::GetCarStatus(int carID) { return Store::getInt(carKey(carID), carID == 0 ? 1 : 0); }
void GameData::SetWeaponStatus(int weaponID) { Store::setInt(weaponKey(weaponID), 1); }
int GameData::GetWeaponStatus(int weaponID) { return Store::getInt(weaponKey(weaponID), weaponID == 0 ? 1 : 0); }

}  // namespace game
