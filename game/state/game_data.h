#pragma once
// Coins and ownership as stored progress. Every operation reads or writes the store directly;
// nothing is cached here.
#include <string>

namespace game {

class GameData {
 public:
  GameData() = delete;

  // "Coins": read with default 0; written unchanged (a negative balance is stored as it is).
  static int Coins();
  static void Coins(int value);

  static void UnlockChapter(int chapterIndex);
  static void UnlockLevel(int chapterIndex, int levels);
  // Playable levels of a chapter: 10 by default in chapter 3 (the open modes), 1 elsewhere.
  static int GetUnlockedLevels(int chapterIndex);

  // Status 1 means owned; id 0 of each kind is owned from the start.
  static void SetBikeStatus(int bikeID);
  static int GetBikeStatus(int bikeID);
  static void SetCarStatus(int carID);
  static int GetCarStatus(int carID);
  static void SetWeaponStatus(int weaponID);
  static int GetWeaponStatus(int weaponID);

  // The key names, for callers and tests that address the store themselves.
  static std::string chapterLockKey(int chapterIndex);  // "ChapterLockStatus" + index, no separator
  static std::string unlockedLevelsKey(int chapterIndex);
  static std::string bikeKey(int bikeID);
  static std::string carKey(int carID);
  static std::string weaponKey(int weaponID);
};

}  // namespace game
