#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/audio/module.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/module.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/ui/module.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

using namespace platform;
using precinct_test::ShooterTest;

namespace {

// The shipped firing ground, loaded from its scene file, driven through the input layer's names.
class FiringGroundTest : public ShooterTest {
 protected:
  void SetUp() override {
    ShooterTest::SetUp();
    render::registerModule();
    ui::registerModule();
    audio::registerModule();
    engine->addSystem(&inputSystem, InputSystem::kOrder);
    std::ifstream in(PRECINCT_CONTENT_DIR "/scenes/firing_ground.yaml");
    std::stringstream text;
    text << in.rdbuf();
    scene_file::buildFromString(text.str(), "firing_ground.yaml");
    GameObject* go = GameObject::find("Player");
    ASSERT_NE(go, nullptr);
    player = go->getComponent<ShooterPlayer>();
    walker = go->getComponent<PlayerWalker>();
    weapons = go->getComponent<WeaponSet>();
    camera = walker->camera.get();
    seconds(0.6f);
  }
  void TearDown() override {
    Input::reset();
    ShooterTest::TearDown();
  }
  InputSystem inputSystem;
  std::string text(const char* object) { return GameObject::find(object)->getComponent<ui::Text>()->text(); }
};

TEST_F(FiringGroundTest, ThePlayerCarriesTheSixWeaponsAndHitsATarget) {
  ASSERT_EQ(weapons->weaponCount(), 6);
  EXPECT_EQ(weapons->weapon(6)->stats.name, "Sniper Rifle");
  EXPECT_EQ(weapons->currentEntry(), 1);
  EXPECT_EQ(text("Ammo"), "12 / 48");
  EXPECT_TRUE(walker->isGrounded());
  EXPECT_FALSE(logs.contains("error"));

  EXPECT_TRUE(player->enemyUnderCrosshair());
  // The crosshair dot is red over the target (the ground tints it itself).
  EXPECT_EQ(GameObject::find("Crosshair")->getComponent<ui::Image>()->colour, player->crosshairEnemyColour);
  // The mouse's fire button through the filler: one shot at the target straight ahead.
  Input::setButton("Fire", true, InputSource::Scenario);
  frames(1);
  Input::setButton("Fire", false, InputSource::Scenario);
  frames(1);
  auto* target = GameObject::find("Target1")->getComponent<DamageCounter>();
  EXPECT_EQ(target->hits, 1);
  EXPECT_EQ(text("Hits1"), "hits 1");
  EXPECT_EQ(text("Ammo"), "11 / 48");

  // "Select Weapon 3": the pistol's model goes down and away, the shotgun's comes up.
  Input::setButton("Select Weapon 3", true, InputSource::Scenario);
  frames(1);
  Input::setButton("Select Weapon 3", false, InputSource::Scenario);
  seconds(weapons->holsterTime + 0.05f);
  EXPECT_EQ(weapons->currentEntry(), 3);
  EXPECT_FALSE(GameObject::find("Gun1") && GameObject::find("Gun1")->activeSelf());
  GameObject* shotgun = GameObject::find("Gun3");
  ASSERT_NE(shotgun, nullptr);
  EXPECT_LT(shotgun->transform().localPosition().y, -0.3f);  // still coming up
  seconds(weapons->drawTime);
  EXPECT_NEAR(shotgun->transform().localPosition().y, -0.2f, 1e-4f);
  EXPECT_EQ(text("Ammo"), "8 / 32");
}

TEST_F(FiringGroundTest, TheRampIsWalkedUp) {
  walker->teleport({14, 0.2f, -1}, 0);
  seconds(0.3f);
  Input::setAxis("Vertical", 1, InputSource::Scenario);
  seconds(1.5f);
  Input::setAxis("Vertical", 0, InputSource::Scenario);
  seconds(0.3f);
  // 15° up from z = 0.6: about 1.3 m up at z = 5.5.
  EXPECT_GT(player->transform().position().z, 5);
  EXPECT_GT(feetY(), 1.0f);
  EXPECT_TRUE(walker->isGrounded());
}

}  // namespace
