// The fight yard played headless, end to end: the level controller, the on-foot rig read through
// the input mapping, gang gunmen and bystanders, driven by scripted input only.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "apps/precinct/modules.h"
#include "game/mission/level_manager.h"
#include "game/npc/character_anim_script.h"
#include "game/npc/character_damage.h"
#include "game/npc/last_kill_finale.h"
#include "game/player/change_cross_hair.h"
#include "game/state/game_manager.h"
#include "platform/core/assets.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/app_test.h"

using namespace platform;

namespace {

class FightYard : public precinct_test::AppTest {
 protected:
  FightYard() : AppTest("precinct-fight-yard") {}
  void SetUp() override {
    AppTest::SetUp();
    precinct::registerModules();
    Settings::set("ads.load_latency", "0");
    boot();
    Assets::load(PRECINCT_CONTENT_DIR);
    game::GameManager::currentChapter = 0;
    game::GameManager::Instance().CurrentLevel = 1;
    std::ifstream in(PRECINCT_CONTENT_DIR "/scenes/fight_yard.yaml");
    std::stringstream text;
    text << in.rdbuf();
    scene_file::buildFromString(text.str(), "fight_yard.yaml");
    lm = game::LevelManager::Instance();
    ASSERT_TRUE(lm);
    player = lm->fPSPlayer.get();
    ASSERT_TRUE(player);
    cross = lm->fpsCamera->gameObject().getComponent<game::ChangeCrossHair>();
    seconds(0.5);
    lm->OK_DIALOG_PRESSED();  // the objective read, the player confirms it
    seconds(1.3);             // the start-up run forward, then the controls count
    player->hitPoints = player->maxHitPoints = 100000;  // the yard tests the player's fire, not its luck
  }
  void TearDown() override {
    Input::reset();
    Time::setTimeScale(1);
    AppTest::TearDown();
    Assets::clear();
  }
  void axis(const char* name, float v) { Input::setAxis(name, v, InputSource::Scenario); }
  void hold(const char* name, bool on) { Input::setButton(name, on, InputSource::Scenario); }
  // The crosshair is red over a character still standing (not one lying dead).
  bool onLiveTarget() const {
    if (!cross->isEnemyDetected || !cross->raycastHit.gameObject) return false;
    GameObject& hit = *cross->raycastHit.gameObject;
    if (auto* c = hit.getComponentInParent<game::CharacterAnimScript>()) return !c->deathOnce;
    if (auto* c = hit.getComponentInParent<game::CharacterDamage>()) return c->hitPoints > 0;
    return false;
  }
  // Turns (by the look axis, `step` degrees a frame) until the crosshair is over a live character.
  bool turnUntilOnTarget(float step, int maxFrames = 240) {
    for (int i = 0; i < maxFrames; ++i) {
      if (onLiveTarget()) {
        axis("Mouse X", 0);
        frames(1);
        return true;
      }
      axis("Mouse X", step);
      frames(1);
    }
    axis("Mouse X", 0);
    return false;
  }
  // Aims and fires until `done` holds, a few seconds at most.
  template <class F>
  bool fireUntil(F done, double limit = 8) {
    hold("Zoom", true);
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      hold("Fire", (i / 8) % 2 == 0);  // pull, let go: the pistol fires once a pull
      frames(1);
      if (done()) {
        hold("Fire", false);
        hold("Zoom", false);
        frames(1);
        return true;
      }
    }
    hold("Fire", false);
    hold("Zoom", false);
    return false;
  }
  game::CharacterDamage* gunman(const char* name) {
    return GameObject::find(std::string("/Chapter0/Level1/Gunmen/") + name)->getComponent<game::CharacterDamage>();
  }

  game::LevelManager* lm = nullptr;
  ShooterPlayer* player = nullptr;
  game::ChangeCrossHair* cross = nullptr;
};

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
