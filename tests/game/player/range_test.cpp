/*
 * Runs the shipped firing range and checks its gun rack, lane scoring, sliding targets and
 * explosive drums. SetUp swaps the fixture's test assets for the shipped ones before it loads the
 * scene, and fills the inherited pointers itself because build() is not called. Tests move the
 * player onto a pad to start a lane and knock targets down with Damage messages, so scores do not
 * depend on aim.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/player/range_lane.h"
#include "game/player/range_target.h"
#include "platform/core/assets.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/scene_file/scene_loader.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using game::RangeLane;
using precinct_test::PlayerTest;

namespace {

// The shipped firing range, loaded from its scene file with the shipped assets.
class RangeTest : public PlayerTest {
 protected:
  // The base class registers the modules the scene needs, and the physics settings are loaded
  // before any object is created. `caster` stays null in these tests.
  void SetUp() override {
    PlayerTest::SetUp();
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
    Physics::loadSettings(PRECINCT_CONTENT_DIR "/physics.yaml");
    std::ifstream in(PRECINCT_CONTENT_DIR "/scenes/firing_range.yaml");
    std::stringstream text;
    text << in.rdbuf();
    scene_file::buildFromString(text.str(), "firing_range.yaml");
    pc = find("Player")->getComponent<game::playercontroller>();
    inventory = find("Player")->getComponent<game::weaponselector>();
    lane = find("Lane1")->getComponent<RangeLane>();
    // Runs past the half second after which the first gun is drawn.
    seconds(0.6f);
  }
  void stepOnto(const char* pad) {
    vec3 at = find(pad)->transform().position();
    pc->transform().setPosition({at.x, 0.1f, at.z});
    // The player is moved directly and not by walking, so physics is told of the new place before
    // the next step; the 12 frames after it let the pad notice.
    Physics::syncTransforms();
    seconds(0.2f);
  }
  // Ends a running lane, since no target is left standing.
  void knockDownAll(RangeLane& l) {
    for (auto& t : l.targets) t->gameObject().sendMessage("Damage", Variant(40.0f));
  }
  RangeLane* lane = nullptr;
};

TEST_F(RangeTest, TheRackHoldsEveryKindInTheSelectorsOrder) {
  EXPECT_FALSE(logs.contains("error"));
  const char* kinds[] = {"genericShooter", "machinegun", "minigun", "shotgun", "akimboShooter", "RPG", "genericShooter"};
  // Stops here on a wrong count, because the loop indexes seven entries.
  ASSERT_EQ(inventory->Weapons.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    auto* g = inventory->Weapons[static_cast<std::size_t>(i)]->gameObject().getComponent<game::genericShooter>();
    ASSERT_NE(g, nullptr) << i;
    // The lookup by base class also finds the derived kinds, so the type name is what tells them
    // apart.
    EXPECT_EQ(g->typeInfo().name, kinds[i]) << i;
  }
  EXPECT_EQ(inventory->currentweapon, 0);
  // NextWeapons walks the list in order and wraps round.
  for (int i = 1; i <= 7; ++i) {
    inventory->NextWeapons();
    seconds(0.55f);
    // The seventh step gives 7 % 7 = 0, back at the first gun.
    EXPECT_EQ(inventory->currentweapon, i % 7);
  }
}

TEST_F(RangeTest, ALaneRunScoresAndKeepsItsBestInTheStore) {
  EXPECT_EQ(find("Lane1Board")->getComponent<ui::Text>()->text(), "1  Pop-up\nstep on the pad\nbest -");
  stepOnto("Lane1");
  ASSERT_TRUE(lane->running);
  seconds(2);
  knockDownAll(*lane);
  EXPECT_FALSE(lane->running);
  // Four targets at 100 and 10 a second under par (18 s): about 2.2 s, so 15 whole seconds.
  EXPECT_EQ(lane->lastScore, 400 + 150);
  EXPECT_EQ(Store::getInt("RangeLane1_BestScore"), 550);
  EXPECT_NEAR(Store::getFloat("RangeLane1_BestTime"), lane->lastTime, 1e-4f);
  EXPECT_NEAR(lane->lastTime, 2.2f, 0.05f);
  EXPECT_NE(find("Lane1Board")->getComponent<ui::Text>()->text().find("best 550 in 2.2 s"), std::string::npos);

  // A slower run keeps the best time and the better score.
  stepOnto("Lane2");
  // The player was moved to the other lane first, so this is a fresh arrival on the pad and starts
  // a new run.
  stepOnto("Lane1");
  ASSERT_TRUE(lane->running);
  seconds(6);
  knockDownAll(*lane);
  // About 6.2 s is 11.8 s under par, so 11 whole seconds earn 110. The total of 510 is below the
  // stored 550, which must stay.
  EXPECT_EQ(lane->lastScore, 400 + 110);
  EXPECT_EQ(Store::getInt("RangeLane1_BestScore"), 550);
  EXPECT_NEAR(Store::getFloat("RangeLane1_BestTime"), 2.2f, 0.05f);
  // A target already down does not count twice.
  lane->StartLane();
  auto& first = *lane->targets[0];
  first.gameObject().sendMessage("Damage", Variant(40.0f));
  first.gameObject().sendMessage("Damage", Variant(40.0f));
  // The second hit lands on the same target, so the count stays at 1 instead of reaching 2.
  EXPECT_EQ(lane->down, 1);
}

TEST_F(RangeTest, MovingTargetsSlideWhileStanding) {
  auto* t = find("Lane2Target1")->getComponent<game::RangeTarget>();
  const float x0 = t->transform().position().x;
  seconds(1);
  // Compared as a distance, since the target may be sliding either way.
  EXPECT_NEAR(std::abs(t->transform().position().x - x0), 3, 0.2f) << "3 m a second";
  t->gameObject().sendMessage("Damage", Variant(10.0f));
  const float x1 = t->transform().position().x;
  seconds(1);
  EXPECT_FLOAT_EQ(t->transform().position().x, x1) << "a fallen target stays put";
}

TEST_F(RangeTest, ADrumBlowsUpAndSetsOffItsNeighbours) {
  // A Ref tests false once its object is destroyed, so the drums can be checked after the blast,
  // when a plain pointer would dangle.
  Ref<GameObject> d1(find("Drum1")), d2(find("Drum2"));
  d1->sendMessage("Damage", Variant(30.0f));
  frames(1);
  EXPECT_TRUE(d1) << "60 hit points";
  // The second 30 brings the damage to 60 and uses up the drum.
  d1->sendMessage("Damage", Variant(30.0f));
  frames(1);
  EXPECT_FALSE(d1);
  // Two more frames for the blast to reach the second drum and destroy it in turn.
  frames(2);
  EXPECT_FALSE(d2) << "150 from the blast beside it";
  EXPECT_NE(find("Blast"), nullptr);
}

}  // namespace
