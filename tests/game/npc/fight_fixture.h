#pragma once
// A floor with the on-foot player, a level that counts what the fight tells it, and builders for
// gunmen and civilians on the characters' layer.
#include <string>
#include <vector>

#include "game/npc/character_damage.h"
#include "game/npc/level_link.h"
#include "game/npc/npc_attack.h"
#include "platform/packages/npc/npc_brain.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

namespace fight_test {

// The level controller as far as the fight can tell.
class CountingLevel final : public game::LevelLink {
 public:
  int kills = 3, killedCount = 0, objectives = 3, casualties = 0, chapter = 0;
  bool freeMode = false;
  int civilianKilledCalls = 0;
  std::vector<bool> levelChecks;  // isFPSDeath of each OnLevelCheck
  std::vector<float> levelCheckRealTimes;
  platform::ShooterPlayer* player = nullptr;
  platform::GameObject* playerMain = nullptr;
  platform::Camera* fpsCamera = nullptr;
  platform::Camera* weaponCamera = nullptr;

  void EnemyKilled() override { ++killedCount; }
  void CivilianKilled() override { ++civilianKilledCalls; }
  void OnLevelCheck(bool isFPSDeath) override;
  int killed() const override { return killedCount; }
  int levelKills() const override { return kills; }
  bool isFreeModeChapter() const override { return freeMode; }
  int chapterIndex() const override { return chapter; }
  int& Objectives() override { return objectives; }
  int& civilainCasualityCount() override { return casualties; }
  platform::ShooterPlayer* fPSPlayer() const override { return player; }
  platform::WeaponSet* playerWeapons() const override;
  platform::GameObject* PlayerMain() const override { return playerMain; }
  platform::Camera* FpsCamera() const override { return fpsCamera; }
  platform::Camera* WeaponCamera() const override { return weaponCamera; }
};

class FightTest : public precinct_test::ShooterTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The player standing at `feet`, settled, known to the level.
  void placePlayer(platform::vec3 feet = {0, 0, 0});
  // A gunman at `at` facing +z whose brain (disabled: the tests pull the trigger) has the player
  // as its target.
  game::NPCAttack* gunman(platform::vec3 at);
  // A character body on layer 13 at `at`: a box collider, and `parts` rigid bodies below it.
  game::CharacterDamage* character(const char* name, platform::vec3 at, int parts, float hitPoints = 100);

  CountingLevel level;
};

}  // namespace fight_test
