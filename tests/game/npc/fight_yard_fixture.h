#pragma once
// The fight yard (content/scenes/fight_yard.yaml) loaded into a headless game with every module:
// the objective confirmed, the start-up run over, and helpers that play it by scripted input
// only (the look axis to turn, "Zoom" and "Fire" to shoot).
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

namespace fight_yard {

using namespace platform;

class FightYard : public precinct_test::AppTest {
 protected:
  FightYard() : AppTest("precinct-fight-yard") {}
  // Hook for a test that must set the screen up before the scene loads.
  virtual void beforeScene() {}
  void SetUp() override {
    AppTest::SetUp();
    precinct::registerModules();
    Settings::set("ads.load_latency", "0");
    boot();
    Assets::load(PRECINCT_CONTENT_DIR);
    beforeScene();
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

}  // namespace fight_yard
