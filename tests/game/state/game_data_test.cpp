// Stored progress through GameData and Constants: defaults of a fresh install, key names, and
// what counts as owned.
#include <gtest/gtest.h>

#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/store/memory_store.h"
#include "platform/store/store.h"

using namespace game;
using platform::Store;

namespace {

// Gives each test an empty store in memory. `memory` points into the object handed over to Store,
// so it is for use between SetUp and TearDown and must not be deleted here.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto m = std::make_unique<platform::MemoryStore>();
    memory = m.get();
    Store::use(std::move(m));
  }
  void TearDown() override { Store::use(nullptr); }
  platform::MemoryStore* memory = nullptr;
};

TEST_F(GameDataTest, AFreshInstallHasTheFirstRunDefaultsWithoutAnyKey) {
  EXPECT_EQ(GameData::Coins(), 0);
  // Chapter 3 is the exception, with ten levels open from the start.
  const struct {
    int chapter, levels;
  } chapters[] = {{0, 1}, {1, 1}, {2, 1}, {3, 10}, {4, 1}, {5, 1}, {6, 1}};
  for (auto c : chapters) EXPECT_EQ(GameData::GetUnlockedLevels(c.chapter), c.levels) << "chapter " << c.chapter;
  // Id 0 is owned from the start as a bike, a car and a weapon. An id that cannot exist, such as
  // -1, reads as not owned.
  const struct {
    int id, status;
  } items[] = {{0, 1}, {1, 0}, {2, 0}, {7, 0}, {-1, 0}};
  for (auto i : items) {
    SCOPED_TRACE(i.id);
    EXPECT_EQ(GameData::GetBikeStatus(i.id), i.status);
    EXPECT_EQ(GameData::GetCarStatus(i.id), i.status);
    EXPECT_EQ(GameData::GetWeaponStatus(i.id), i.status);
  }
  EXPECT_EQ(Constants::GetDailyBonusDontShowAgain(), 1);
  EXPECT_EQ(Constants::GetDailyBonusNumber(), 0);
  EXPECT_EQ(Constants::GetDailyBonusLastTime(), "");
  EXPECT_TRUE(memory->values().empty()) << "reading creates no key";
}

TEST_F(GameDataTest, WritesUseTheExactKeyNames) {
  // Saved progress is found by these names, so changing one would lose what players have stored.
  // Ids are appended as they are, negative ones too, and the chapter key has no underscore before
  // its number.
  const struct {
    std::function<void()> write;
    const char* key;
    int value;
  } cases[] = {
      {[] { GameData::UnlockChapter(2); }, "ChapterLockStatus2", 1},
      {[] { GameData::UnlockLevel(2, 4); }, "UnlockedLevels_2", 4},
      {[] { GameData::UnlockLevel(-3, 2); }, "UnlockedLevels_-3", 2},
      {[] { GameData::SetBikeStatus(3); }, "BikeID_3", 1},
      {[] { GameData::SetCarStatus(12); }, "CarID_12", 1},
      {[] { GameData::SetWeaponStatus(0); }, "WeaponStatus_0", 1},
      {[] { GameData::Coins(500); }, "Coins", 500},
      {[] { Constants::SetDailyBonusNumber(2); }, "DAILY_BONUS_NUMBER_", 2},
      {[] { Constants::SetDailyBonusDontShowAgain(0); }, "DAILY_BONUS_DONT_SHOW_AGAIN", 0},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so the size check shows that a write adds one key and no other.
    Store::deleteAll();
    c.write();
    ASSERT_EQ(memory->values().size(), 1u) << c.key;
    // No case writes -99, so a missing key cannot pass for a stored value.
    EXPECT_EQ(Store::getInt(c.key, -99), c.value) << c.key;
  }
  Store::deleteAll();
  // The time is kept as text; this number is far outside the range of a 32-bit int.
  Constants::SetDailyBonusLastTime("-8584975396854775808");
  EXPECT_EQ(Store::getString("DAILY_BONUS_LAST_TIME_"), "-8584975396854775808");
  EXPECT_EQ(Constants::GetDailyBonusLastTime(), "-8584975396854775808");
}

TEST_F(GameDataTest, ReadsFollowWhatIsStored) {
  GameData::Coins(-20);
  EXPECT_EQ(GameData::Coins(), -20) << "a negative balance is kept";
  GameData::Coins(GameData::Coins() + 500);
  EXPECT_EQ(GameData::Coins(), 480);

  // The count is stored as given, even when it is lower: this takes chapter 3 from 10 open levels
  // to 4.
  GameData::UnlockLevel(3, 4);
  EXPECT_EQ(GameData::GetUnlockedLevels(3), 4) << "a stored count replaces the open chapter's default";
  GameData::UnlockLevel(0, 5);
  EXPECT_EQ(GameData::GetUnlockedLevels(0), 5);

  // Owned is exactly 1; any other stored status reads back as it is, and is not 1.
  Store::setInt("BikeID_1", 2);
  // A stored 0 also overrides the default that makes id 0 owned.
  Store::setInt("CarID_0", 0);
  Store::setInt("WeaponStatus_2", -1);
  EXPECT_EQ(GameData::GetBikeStatus(1), 2);
  EXPECT_EQ(GameData::GetCarStatus(0), 0);
  EXPECT_EQ(GameData::GetWeaponStatus(2), -1);
  GameData::SetBikeStatus(1);
  EXPECT_EQ(GameData::GetBikeStatus(1), 1);

  // A key holding another type reads as the default.
  Store::setString("Coins", "500");
  EXPECT_EQ(GameData::Coins(), 0);
  // The float is not converted to 4; the chapter's own default of 10 comes back.
  Store::setFloat("UnlockedLevels_3", 4.0f);
  EXPECT_EQ(GameData::GetUnlockedLevels(3), 10);
}

}  // namespace
