/*
 * Fires, reloads and empties six kinds of weapon, and checks the shots counted, the ammunition
 * left and the parts shown. The fixture builds the character with a wall ahead; a test then draws
 * a slot and drives its shooter with held input and simulated time. Where a count depends on how
 * clips fall on frames, the check is a range or a lower bound.
 */
#include <gtest/gtest.h>

#include "game/player/akimbo_shooter.h"
#include "game/player/machinegun.h"
#include "game/player/minigun.h"
#include "game/player/rocket.h"
#include "game/player/rpg.h"
#include "game/player/shotgun.h"
#include "platform/anim/animation.h"
#include "platform/core/transform.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using precinct_test::PlayerTest;

namespace {

class VariantsTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    build("- {name: Wall, position: [0, 1.75, 30], components: [{type: BoxCollider, size: [40, 10, 1]}]}\n");
  }
  // Returns the shots added while the trigger is held, as a difference, so earlier firing does not
  // count. The last frame lets the release take effect before the count is read.
  int fireFor(game::genericShooter* g, float s) {
    int before = g->shotsFired;
    hold("Fire1", true);
    seconds(s);
    hold("Fire1", false);
    frames(1);
    return g->shotsFired - before;
  }
};

// What each kind does with one second of the trigger held from a fresh draw.
TEST_F(VariantsTest, OneSecondOfTriggerPerKind) {
  // A 0.2 s clip at speed 1.1 lasts about 0.18 s, so one second has room for shots at 0, 0.18 and
  // so on to 0.91: six, or five when frames delay them. The shotgun fires at 0 and 0.7 s, and its
  // third shell would come at 1.4 s.
  struct Case {
    int slot;
    const char* kind;
    int minShots, maxShots;
  } cases[] = {
      {0, "pistol: one shot a 0.2 s clip at speed 1.1", 5, 6},
      {1, "machinegun: the same clip", 5, 6},
      {2, "minigun: nothing until the spin passes 500 (about 0.9 s)", 0, 3},
      {3, "shotgun: fire then pump, 0.7 s a shell", 2, 2},
      {4, "twins: alternating guns, one magazine", 5, 6},
      {5, "rocket launcher: one rocket, then the reload", 1, 1},
  };
  for (const Case& c : cases) {
    draw(c.slot);
    auto* g = weapon<game::genericShooter>(c.slot);
    const int loaded = g->currentammo;
    const int shots = fireFor(g, 1.0f);
    EXPECT_GE(shots, c.minShots) << c.kind;
    EXPECT_LE(shots, c.maxShots) << c.kind;
    // (The launcher has already put its next rocket on by now.)
    if (c.slot != 5) {
      EXPECT_EQ(g->currentammo, loaded - shots) << c.kind;
    }
  }
}

TEST_F(VariantsTest, MachinegunBeltShowsTheLastEightRounds) {
  draw(1);
  auto* mg = weapon<game::machinegun>(1);
  auto visible = [&] {
    int n = 0;
    for (auto* b : {&mg->bullet1, &mg->bullet2, &mg->bullet3, &mg->bullet4, &mg->bullet5, &mg->bullet6, &mg->bullet7, &mg->bullet8})
      n += (*b)->gameObject().activeSelf() ? 1 : 0;
    return n;
  };
  // The belt follows currentammo once a frame and stops at eight rounds. nextbullet is null with a
  // full belt and bullet3 with 3 rounds left. At 0 it still points to bullet1, so a set nextbullet
  // does not mean that a round is visible.
  frames(1);
  EXPECT_EQ(visible(), 8);
  EXPECT_FALSE(mg->nextbullet);
  mg->currentammo = 3;
  frames(1);
  EXPECT_EQ(visible(), 3);
  EXPECT_EQ(mg->nextbullet.get(), mg->bullet3.get());
  mg->currentammo = 0;
  // Leaves nothing for a reload to load, so the belt is seen at zero.
  mg->ammo = 0;
  frames(1);
  EXPECT_EQ(visible(), 0);
  EXPECT_EQ(mg->nextbullet.get(), mg->bullet1.get());
}

TEST_F(VariantsTest, MachinegunShortReloadWhenNearlyEmpty) {
  draw(1);
  auto* mg = weapon<game::machinegun>(1);
  // Either count being low is enough for the short clip: 5 loaded with 100 in reserve, or 10
  // loaded with 4 in reserve.
  struct Case {
    int loaded, reserve;
    const char* clip;
  } cases[] = {{10, 100, "reload"}, {5, 100, "reload2"}, {10, 4, "reload2"}};
  for (const Case& c : cases) {
    mg->currentammo = c.loaded;
    mg->ammo = c.reserve;
    mg->reload();
    EXPECT_TRUE(mg->myanimation->isPlaying(c.clip)) << c.loaded << "/" << c.reserve;
    seconds(1.1f);
  }
}

TEST_F(VariantsTest, MinigunSpinsUpAndDown) {
  draw(2);
  auto* mini = weapon<game::minigun>(2);
  hold("Fire1", true);
  ASSERT_TRUE(until([&] { return mini->shotsFired > 0; }, 2));
  EXPECT_GE(mini->wantedspeed, 500);
  EXPECT_FLOAT_EQ(mini->barrelsrotatespeed, 600);
  EXPECT_FLOAT_EQ(mini->inaccuracy, mini->spreadAim) << "the trigger also aims";
  seconds(1);
  hold("Fire1", false);
  frames(1);
  const int fired = mini->shotsFired;
  // The 0.05 s clip fits about 20 times into the second; 15 leaves room for frame timing.
  EXPECT_GE(fired, 15) << "a 0.05 s clip once spun up";
  seconds(2);
  EXPECT_EQ(mini->shotsFired, fired);
  EXPECT_LT(mini->wantedspeed, 20);
  EXPECT_NEAR(mini->wantedpitch, 0.3f, 0.05f);
}

TEST_F(VariantsTest, ShotgunLoadsShellByShellAndKeepsWhatIsLeft) {
  draw(3);
  auto* sg = weapon<game::shotgun>(3);
  EXPECT_EQ(fireFor(sg, 0.1f), 1);
  // One shot but eight hits: shotsFired counts shells, not pellets.
  EXPECT_EQ(caster->hits, 8) << "eight pellets on one ray";
  // Firing and pumping take 0.7 s, so the gun is idle again before the reload starts.
  seconds(1);
  sg->currentammo = 3;
  sg->ammo = 2;
  sg->reload();
  EXPECT_TRUE(sg->isreloading);
  // 0.3 s to start, then a shell each 0.5 s: after 0.3 + 0.2 the first is in.
  seconds(0.55f);
  EXPECT_EQ(sg->currentammo, 4);
  // The second shell is in at 0.3 + 0.5 + 0.2 = 1.0 s, and this wait ends at 1.1 s.
  seconds(0.55f);
  EXPECT_EQ(sg->currentammo, 5);
  EXPECT_EQ(sg->ammo, 0);
  EXPECT_EQ(inventory->WeaponsAmmo[3], 0);
  seconds(0.8f);
  EXPECT_FALSE(sg->isreloading) << "the reserve ran out before the tube was full";
}

TEST_F(VariantsTest, TwinsAlternateMuzzles) {
  draw(4);
  auto* twins = weapon<game::akimboShooter>(4);
  std::vector<bool> sides;
  hold("Fire1", true);
  // Going one frame at a time catches a shot in the frame it is fired, while muzzle1 still tells
  // which gun fired it.
  for (int i = 0; i < 60; ++i) {
    int before = twins->shotsFired;
    frames(1);
    if (twins->shotsFired > before) sides.push_back(twins->muzzle1->gameObject().activeSelf());
  }
  hold("Fire1", false);
  ASSERT_GE(sides.size(), 4u);
  for (std::size_t i = 1; i < sides.size(); ++i) EXPECT_NE(sides[i], sides[i - 1]) << i;
}

TEST_F(VariantsTest, RocketFliesAndBlowsUpOnTheWall) {
  // The crate's near face is at 27 - 0.5 = 26.5 and the wall's at 30 - 0.5 = 29.5, so the rocket
  // meets the crate first. Without gravity the crate stays at rest until the blast moves it.
  buildScene("- {name: Crate, position: [0, 1.75, 27], components: [{type: BoxCollider, size: [1, 1, 1]}, {type: Rigidbody, mass: 1, useGravity: false}]}\n");
  draw(5);
  auto* rpg = weapon<game::RPG>(5);
  EXPECT_TRUE(rpg->rocket->gameObject().activeSelf());
  hold("Fire1", true);
  frames(1);
  hold("Fire1", false);
  EXPECT_FALSE(rpg->rocket->gameObject().activeSelf());
  GameObject* r = find("Rocket");
  ASSERT_NE(r, nullptr);
  // The Ref turns false when the rocket is destroyed, so the wait can test it; the plain pointer
  // would dangle.
  Ref<GameObject> flying(r);
  ASSERT_TRUE(until([&] { return !flying; }, 3)) << "it meets the crate before its 5 s are up";
  EXPECT_NE(find("Blast"), nullptr);
  auto* crate = find("Crate")->getComponent<Rigidbody>();
  steps(2);
  EXPECT_GT(glm::length(crate->velocity()), 0.5f) << "the blast pushes the crate";
  // The reload puts a rocket back on the launcher a fifth of the way through.
  EXPECT_TRUE(until([&] { return rpg->isreloading; }, 1));
  seconds(0.25f);
  EXPECT_TRUE(rpg->rocket->gameObject().activeSelf());
  EXPECT_EQ(rpg->currentammo, 1);
}

}  // namespace
