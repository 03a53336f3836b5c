/*
 * Drives a shooter player through damage, death, bullet time, the objective dialog, the crosshair
 * and companion orders. The fixture registers a Recorder as the player's listener, and the tests
 * compare what it was told with the player's own state. Several tests also read and set the global
 * time scale, so the order of steps within them matters. The seconds() helper advances real time,
 * which is why waits still pass while the world is slowed or stopped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/time.h"
#include "platform/packages/shooter/damage_message.h"
#include "platform/ui/image.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

using namespace platform;
using precinct_test::ShooterTest;

namespace {

// Keeps counts and the latest arguments of the player's callbacks. The dialogOpen field works the
// other way: a test sets it, and the player gets it as the answer to its question.
struct Recorder final : ShooterListener {
  int deaths = 0, hurts = 0;
  // Starts at a value no running game has, so a death that was never reported cannot pass for one
  // at normal speed.
  float scaleAtDeath = -1;
  float lastAmount = 0;
  GameObject* lastAttacker = nullptr;
  bool lastMelee = false;
  bool dialogOpen = false;
  std::vector<bool> scopes, orders;
  void onPlayerDeath(ShooterPlayer&) override {
    ++deaths;
    // Sampled inside the callback, because by the time damage() returns the scale has already
    // dropped to 0.0001.
    scaleAtDeath = Time::timeScale();
  }
  void onPlayerHurt(ShooterPlayer&, float amount, GameObject* attacker, bool melee) override {
    ++hurts;
    lastAmount = amount;
    lastAttacker = attacker;
    lastMelee = melee;
  }
  void onScopeToggled(bool on) override { scopes.push_back(on); }
  bool objectiveDialogOpen() const override { return dialogOpen; }
  void onCompanionOrder(bool attack) override { orders.push_back(attack); }
};

class HealthTest : public ShooterTest {
 protected:
  // The ground comes before the player so that settle() has something for it to stand on, and the
  // recorder is added before any test acts.
  void SetUp() override {
    ShooterTest::SetUp();
    ground();
    makePlayer();
    player->addListener(&recorder);
    settle();
  }
  Recorder recorder;
};

TEST_F(HealthTest, DamageHurtsThenKillsOnceAndSlowsTheGameToACrawl) {
  GameObject* enemy = GameObject::create("Enemy");
  player->damage(30, enemy, true);
  EXPECT_FLOAT_EQ(player->hitPoints, 70);
  EXPECT_EQ(recorder.hurts, 1);
  EXPECT_EQ(recorder.lastAttacker, enemy);
  EXPECT_TRUE(recorder.lastMelee);
  // Nothing a bad caller sends takes hit points.
  for (float bad : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    player->damage(bad, enemy, false);
  EXPECT_FLOAT_EQ(player->hitPoints, 70);
  // No regeneration.
  seconds(10);
  EXPECT_FLOAT_EQ(player->hitPoints, 70);

  // Far more than the 70 points left, to show that hit points stop at 0 and do not go negative.
  player->damage(500, enemy, false);
  EXPECT_TRUE(player->isDead());
  EXPECT_FLOAT_EQ(player->hitPoints, 0);
  EXPECT_EQ(recorder.deaths, 1);
  EXPECT_EQ(recorder.hurts, 1);  // the killing blow is a death, not a hurt
  // The game heard of the death before the world slowed.
  EXPECT_FLOAT_EQ(recorder.scaleAtDeath, 1);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);

  // A hit on a dead player must not report a second death.
  player->damage(10, enemy, false);
  frames(5);
  EXPECT_EQ(recorder.deaths, 1);
  EXPECT_FLOAT_EQ(player->hitPoints, 0);
  // A dead player neither walks nor fires.
  input().moveY = 1;
  input().fireHold = true;
  // Counted after the death, so the comparison below covers only the time in which fire is held by
  // a dead player.
  int shots = weapons->shotsFired();
  seconds(1);
  EXPECT_EQ(weapons->shotsFired(), shots);
  EXPECT_LT(walker->speed(), 1e-3f);
}

TEST_F(HealthTest, DamageMessagesOnTheBodyAndTheLeanColliderReachThePlayerOnce) {
  GameObject* enemy = GameObject::create("Enemy");
  DamageMessage::send(player->gameObject(), 10, enemy, false, vec3{0});
  EXPECT_FLOAT_EQ(player->hitPoints, 90);
  EXPECT_EQ(recorder.lastAttacker, enemy);
  // The lean collider's object must pass its message on to the same player. Delivered once, 90 -
  // 15 leaves 75; delivered twice it would leave 60.
  DamageMessage::send(walker->leanCollider->gameObject(), 15, enemy, true, vec3{0});
  EXPECT_FLOAT_EQ(player->hitPoints, 75);
  EXPECT_TRUE(recorder.lastMelee);
  // A message is current only while it is being sent, so nothing may remain after send() returns.
  EXPECT_EQ(DamageMessage::current(), nullptr);
}

TEST_F(HealthTest, BulletTimeRestoresTheTimeScaleAfterItsRealSeconds) {
  player->bulletTime(2);
  frames(1);
  EXPECT_TRUE(player->inBulletTime());
  EXPECT_FLOAT_EQ(Time::timeScale(), player->bulletTimeScale);
  const float gameStart = Time::time();
  // Stops just short of the 2 seconds; the further 0.15 below carries the total past them, so the
  // two waits bracket the end.
  seconds(1.9f);
  EXPECT_FLOAT_EQ(Time::timeScale(), player->bulletTimeScale);
  // Slow for the world: 1.9 real seconds were well under one of game time.
  EXPECT_NEAR(Time::time() - gameStart, 1.9f * player->bulletTimeScale, 0.05f);
  seconds(0.15f);
  EXPECT_FALSE(player->inBulletTime());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);

  // A pause taken during bullet time is the pause's to end.
  player->bulletTime(1);
  frames(1);
  // Bullet time still runs out on real seconds at scale 0, but its end must leave this 0 alone and
  // not put 1 back.
  Time::setTimeScale(0);
  seconds(1.5f);
  EXPECT_FALSE(player->inBulletTime());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  // Lifts the pause so that the input-started bullet time below begins from normal speed.
  Time::setTimeScale(1);

  // The "Bullet Time" input starts it for bulletTimeLength.
  press(&ShooterInput::bulletTimePress);
  EXPECT_TRUE(player->inBulletTime());
  seconds(player->bulletTimeLength + 0.1f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(HealthTest, ShownBehindTheObjectiveDialogTheWorldStopsAfterThreeRealSeconds) {
  // Hidden first, so that the dialog flag and the crawling scale are both in place when the player
  // is shown again.
  player->gameObject().setActive(false);
  frames(1);
  recorder.dialogOpen = true;
  Time::setTimeScale(0.0001f);
  player->gameObject().setActive(true);
  // The waits reach 2.9 and then 3.1 seconds, either side of the limit. Counted in game time at
  // 0.0001, three seconds would take 30,000 real ones.
  seconds(2.9f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0001f);
  seconds(0.2f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  // Shown with the dialog closed, the world runs.
  player->gameObject().setActive(false);
  frames(1);
  recorder.dialogOpen = false;
  player->gameObject().setActive(true);
  frames(2);
  // The scale was left at 0 by the first half, so reaching 1 shows that being shown again restarts
  // the world.
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(HealthTest, CrosshairTurnsRedOverACharacterOnly) {
  auto* image = GameObject::create("Crosshair")->addComponent<ui::Image>();
  player->crosshair = image;
  target("Enemy", {0, 1.6f, 30}, {1, 2, 1}, 13);
  target("Crate", {3, 1.6f, 30}, {1, 2, 1}, 0);
  frames(1);
  EXPECT_TRUE(player->enemyUnderCrosshair());
  // The test passes the result on itself, so the colour change is checked apart from the
  // detection.
  player->setCrosshairEnemy(player->enemyUnderCrosshair());
  EXPECT_TRUE(player->crosshairOnEnemy());
  EXPECT_EQ(image->colour, player->crosshairEnemyColour);
  // Turns towards the crate, 3 across and 30 ahead: atan2 gives about 0.0997 radians, or 5.7
  // degrees. The input is zeroed after one frame so that the turn is not applied again.
  input().lookX = std::atan2(3.0f, 30.0f) * 57.29578f;
  frames(1);
  input().lookX = 0;
  EXPECT_FALSE(player->enemyUnderCrosshair());
  EXPECT_FALSE(player->enemyUnderCrosshair(5));
  player->setCrosshairEnemy(player->enemyUnderCrosshair());
  EXPECT_EQ(image->colour, player->crosshairColour);
}

TEST_F(HealthTest, CompanionOrdersAreHandedOnOnce) {
  input().attackdogAi = true;
  // Two frames per order: a flag left set after the first would be handed on again in the second
  // and add an extra entry to the list.
  frames(2);
  input().stopdogAi = true;
  frames(2);
  EXPECT_EQ(recorder.orders, (std::vector<bool>{true, false}));
  EXPECT_FALSE(input().attackdogAi || input().stopdogAi);
}

}  // namespace
