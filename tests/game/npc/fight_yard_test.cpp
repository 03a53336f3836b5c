// The fight yard played headless, end to end: the level controller, the on-foot rig read through
// the input mapping, gang gunmen and bystanders, driven by scripted input only.
#include "tests/game/npc/fight_yard_fixture.h"

using fight_yard::FightYard;
using namespace platform;

namespace {

TEST_F(FightYard, AKillCountLevelIsWonOnFootWithTheFinale) {
  game::CharacterDamage* first = gunman("Gunman1");
  game::CharacterDamage* second = gunman("Gunman2");
  ASSERT_TRUE(turnUntilOnTarget(0.5f)) << "the first gunman is straight ahead";
  ASSERT_TRUE(fireUntil([&] { return first->hitPoints <= 0; }));
  EXPECT_EQ(lm->killed, 1);
  EXPECT_EQ(lm->Objectives, 1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);

  axis("Mouse X", 1);  // away from the fallen one, to the right
  frames(4);
  ASSERT_TRUE(turnUntilOnTarget(0.5f)) << "the second gunman, to the right";
  ASSERT_TRUE(fireUntil([&] { return second->hitPoints <= 0; }));
  EXPECT_EQ(lm->killed, 2);
  EXPECT_EQ(lm->Objectives, 0);
  EXPECT_TRUE(game::LastKillFinale::running());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f) << "the last kill's slow motion";
  seconds(1.3);
  EXPECT_FLOAT_EQ(Time::timeScale(), 3);
  seconds(3);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(player->gameObject().activeInHierarchy()) << "the rig put away";
  bool complete = false;
  for (int i = 0; i < 600 && !complete; ++i) {
    frames(1);
    complete = lm->Game_Elements.LevelComplete && lm->Game_Elements.LevelComplete->activeInHierarchy();
  }
  EXPECT_TRUE(complete) << "the level is won";
  EXPECT_NE(game::GameManager::Instance().GameStatus, "Loose");
}

TEST_F(FightYard, KillingThreeBystandersLosesTheLevel) {
  // The start-up run ends the player a few metres up the yard; the bystanders stand by the west
  // wall to its left. Look down a little, at their chests, and turn to them.
  axis("Mouse Y", -0.5f);
  frames(8);
  axis("Mouse Y", 0);
  axis("Mouse X", -2);
  frames(12);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(turnUntilOnTarget(-0.5f)) << lm->civilainCasualityCount << " yaw " << player->walker()->yaw();
    ASSERT_TRUE(fireUntil([&] { return lm->civilainCasualityCount >= n; })) << "yaw " << player->walker()->yaw();
    axis("Mouse X", -1);
    frames(3);
  }
  EXPECT_EQ(lm->civilainCasualityCount, 3);
  EXPECT_EQ(lm->killed, 0);
  bool failed = false;
  for (int i = 0; i < 600 && !failed; ++i) {
    frames(1);
    failed = lm->Game_Elements.LevelFailed && lm->Game_Elements.LevelFailed->activeInHierarchy();
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(game::GameManager::Instance().GameStatus, "Loose");
}

}  // namespace
