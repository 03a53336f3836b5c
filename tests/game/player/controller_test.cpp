/*
 * Plays input into the character controller and checks the resulting speeds, jumps, falls,
 * crouching, climbing, health and hurt sounds. A test builds the scene, usually gives the
 * character a moment to settle on the floor, sets axes or buttons, runs time and then reads the
 * controller or its CharacterMover. Axes and held buttons keep their value until they are changed,
 * so the speed test releases them between cases. Health changes go in as "Damage" messages or
 * direct calls and are also observed through the shared OnHit event.
 */
#include <gtest/gtest.h>

#include "game/player/playerrotate.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/character_mover.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using game::playercontroller;
using precinct_test::PlayerTest;

namespace {

class ControllerTest : public PlayerTest {
 protected:
  // Looked up on each call, so it follows pc when a test builds a new player.
  CharacterMover* mover() const { return pc->getComponent<CharacterMover>(); }
  float groundSpeed() const {
    vec3 v = mover()->velocity();
    return glm::length(vec3{v.x, 0, v.z});
  }
};

TEST_F(ControllerTest, WalkRunAndCrouchSpeedsAndHeights) {
  struct Case {
    const char* what;
    bool run, crouch;
    float speed, height, cameraY;
  } cases[] = {
      {"walk", false, false, 4, 2, 1.75f},
      {"run", true, false, 8, 2, 1.75f},
      {"crouch", false, true, 1, 1, 0.9f},
      {"crouched, Fire2 does not run", true, true, 1, 1, 0.9f},
  };
  for (const Case& c : cases) {
    build();
    seconds(0.5f);
    ASSERT_TRUE(mover()->isGrounded()) << c.what;
    if (c.crouch) press("Crouch");
    axis("Vertical", 1);
    hold("Fire2", c.run);
    seconds(3);
    EXPECT_NEAR(groundSpeed(), c.speed, 0.05f) << c.what;
    EXPECT_NEAR(mover()->height(), c.height, 1e-4f) << c.what;
    EXPECT_NEAR(find("View")->transform().localPosition().y, c.cameraY, 0.02f) << c.what;
    EXPECT_EQ(pc->running, c.run && !c.crouch) << c.what;
    axis("Vertical", 0);
    hold("Fire2", false);
    // The next build() makes another Player and Floor, so these go first; find() looks objects up
    // by name and must not meet the old ones.
    destroy(find("Player"));
    destroy(find("Floor"));
    frames(1);
  }
}

// Fire2 stays down from the first check on, so only the movement decides whether the character
// runs: not at rest, not backwards at 4, but forwards, where it reaches 8.
TEST_F(ControllerTest, RunningNeedsForwardSpeedFirst) {
  build();
  seconds(0.5f);
  hold("Fire2", true);
  seconds(0.5f);
  EXPECT_FALSE(pc->running) << "standing still";
  axis("Vertical", -1);
  seconds(1);
  EXPECT_FALSE(pc->running) << "walking backwards";
  EXPECT_NEAR(groundSpeed(), 4, 0.05f);
  axis("Vertical", 1);
  // The turn-around frames are at walking speed; running starts once forwards exceeds 0.5.
  EXPECT_TRUE(until([&] { return pc->running; }, 1));
  seconds(0.5f);
  EXPECT_NEAR(groundSpeed(), 8, 0.05f);
}

TEST_F(ControllerTest, JumpsAreSpacedByTheIntervalAfterTheLastAirborneFrame) {
  build();
  pc->jumpHeight = 6;
  seconds(2);  // past the first nextjump, which the settling drop pushed back
  hold("Jump", true);
  frames(1);
  const float lift = pc->moveDirection.y;
  EXPECT_FLOAT_EQ(lift, 6);
  // Up and down under gravity 20: about 0.6 s in the air.
  float lastAirborne = 0;
  float peak = 0;
  ASSERT_TRUE(until([&] {
    peak = std::max(peak, feet().y);
    // Overwritten in every airborne frame, so on landing it holds the time of the last one, from
    // which the next jump is measured.
    if (!mover()->isGrounded()) lastAirborne = Time::time();
    return mover()->isGrounded() && Time::time() > 0.3f + 1.5f;
  }));
  // Rise from the launch speed: 6 * 6 / (2 * 20) = 0.9 m, plus a 0.05 m offset.
  EXPECT_NEAR(peak, 0.05f + 6 * 6 / 40.0f, 0.1f);
  // Still holding Jump: the next one leaves the ground only jumpinterval after the last airborne frame.
  ASSERT_TRUE(until([&] { return !mover()->isGrounded(); }, 3));
  EXPECT_NEAR(Time::time() - lastAirborne, 1.5f, 0.05f);
}

// From 50 m under gravity 20 the fall lasts about sqrt(2 * 50 / 20) = 2.24 s, past the two-second
// threshold, and costs about 2.24 * 10 * 2 = 45 hitpoints. From 5 m it lasts about 0.7 s and costs
// nothing, as does the long fall with falldamage 0.
TEST_F(ControllerTest, FallDamageAfterTwoSecondsInTheAir) {
  struct Case {
    float falldamage, height;
    bool hurts;
  } cases[] = {{10, 50, true}, {0, 50, false}, {10, 5, false}};
  for (const Case& c : cases) {
    build();
    pc->falldamage = c.falldamage;
    pc->transform().setPosition({0, c.height, 0});
    Physics::syncTransforms();
    float airTime = 0;
    frames(1);
    ASSERT_TRUE(until([&] {
      // Keeps the last non-zero value, so a reset on landing does not lose the length of the fall.
      if (pc->airTime > 0) airTime = pc->airTime;
      return mover()->isGrounded();
    }));
    if (c.hurts) {
      ASSERT_GT(airTime, 2);
      EXPECT_NEAR(pc->hitpoints, 1000 - airTime * c.falldamage * 2, 0.01f) << c.height;
    } else {
      EXPECT_FLOAT_EQ(pc->hitpoints, 1000) << c.height << " " << c.falldamage;
    }
    destroy(find("Player"));
    destroy(find("Floor"));
    frames(1);
  }
}

TEST_F(ControllerTest, NoCrouchingOrStandingUpUnderALowCeiling) {
  build("- {name: Roof, position: [0, 1.6, 0], components: [{type: BoxCollider, size: [4, 0.2, 4]}]}\n");
  seconds(0.5f);
  press("Crouch");
  frames(2);
  EXPECT_FALSE(pc->crouching) << "the roof is 1.5 above the feet";
  // Crouched in the open, then walked in under the roof: standing up is refused, and so is the
  // stand-up a jump would make.
  destroy(find("Roof"));
  frames(1);
  press("Crouch");
  frames(2);
  ASSERT_TRUE(pc->crouching);
  // This roof is put over the crouched character. Its underside at 1.5 m clears the crouched
  // height of 1 but not the standing height of 2, so the next press of Crouch is refused.
  buildScene("- {name: Roof2, position: [0, 1.6, 0], components: [{type: BoxCollider, size: [4, 0.2, 4]}]}\n");
  frames(1);
  press("Crouch");
  frames(2);
  EXPECT_TRUE(pc->crouching);
  EXPECT_NEAR(mover()->height(), 1, 1e-4f);
}

TEST_F(ControllerTest, ClimbingALadderHidesTheWeaponsAndFacesTheRungs) {
  build("- {name: Ladder, position: [0, 3, 0.6], rotation: [0, 180, 0], components: [{type: BoxCollider, isTrigger: true, "
        "size: [1.2, 6, 1.2]}, {type: LadderVolume, pullDistance: 0.45}]}\n");
  pc->jumpHeight = 4;
  seconds(2);
  EXPECT_TRUE(pc->climbladder);
  // Grounded at the foot it walks; a jump takes it onto the rungs.
  press("Jump");
  axis("Vertical", 1);
  seconds(0.3f);
  EXPECT_TRUE(inventory->hideweapons);
  EXPECT_TRUE(pc->getComponent<game::playerrotate>()->climbing);
  // Read once the character is on the rungs, so the jump that got it there does not count as
  // climbing.
  const float y0 = feet().y;
  seconds(1);
  EXPECT_NEAR(feet().y - y0, 2, 0.3f) << "climbspeed 2";
  // Facing the ladder's rungs: the body looks along the ladder's forward (-z).
  EXPECT_NEAR(pc->transform().forward().z, -1, 0.05f);
}

TEST_F(ControllerTest, DamageHealthAndDeath) {
  build();
  seconds(0.2f);
  std::vector<float> heard;
  // OnHit passes hitpoints divided by 100: 950 gives 9.5 and 1450 gives 14.5, so healing is
  // reported as well as harm.
  int id = playercontroller::OnHit.subscribe([&](float v) { heard.push_back(v); });
  find("Player")->sendMessage("Damage", Variant(50.0f));
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_FLOAT_EQ(heard[0], 9.5f);
  pc->AddHealth(500);
  EXPECT_FLOAT_EQ(pc->hitpoints, 1450) << "no ceiling";
  EXPECT_FLOAT_EQ(heard.back(), 14.5f);
  // Regeneration runs up to the ceiling and stops at the first frame at or above it.
  pc->hitpoints = 990;
  pc->testing = true;
  seconds(0.2f);
  EXPECT_GE(pc->hitpoints, 1000);
  // Regeneration adds 100 a second, about 1.67 a frame, so from 990 it takes around six frames and
  // overshoots 1000 by no more than one frame's share.
  EXPECT_LT(pc->hitpoints, 1000 + 100 / 60.0f + 1e-3f);
  pc->testing = false;
  // Exactly zero kills at the next frame's test.
  const float feetY = feet().y;
  pc->gameObject().sendMessage("Damage", Variant(pc->hitpoints));
  EXPECT_FLOAT_EQ(pc->hitpoints, 0);
  EXPECT_NE(find("Player"), nullptr);
  frames(2);
  EXPECT_EQ(find("Player"), nullptr);
  GameObject* body = find("DeadBody");
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(body->transform().position().y, feetY + 0.14f, 0.01f);
  playercontroller::OnHit.unsubscribe(id);
  find("DeadBody")->sendMessage("Damage", Variant(1.0f));
  // The three are the first hit, the healing and the fatal hit; regeneration raises no event, and
  // the hit on the body comes after the unsubscribe.
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ControllerTest, HurtSoundsNeverRepeatAndShortListsDoNotCrash) {
  build();
  seconds(0.2f);
  auto* voice = find("Voice")->getComponent<AudioSource>();
  std::string last;
  for (int i = 0; i < 12; ++i) {
    pc->gameObject().sendMessage("Damage", Variant(1.0f));
    ASSERT_TRUE(voice->clip);
    EXPECT_NE(voice->clip->name, last) << "hit " << i;
    last = voice->clip->name;
    EXPECT_GE(voice->pitch, 0.9f);
    EXPECT_LE(voice->pitch, 1.0f);
  }
  // With one sound left there is no other to switch to, so a repeat is accepted. With none, a hit
  // still costs health: 12 + 1 + 1 = 14 lost in total.
  pc->hurtsounds.resize(1);
  pc->gameObject().sendMessage("Damage", Variant(1.0f));
  EXPECT_EQ(voice->clip->name, pc->hurtsounds[0]->name);
  pc->hurtsounds.clear();
  pc->gameObject().sendMessage("Damage", Variant(1.0f));
  EXPECT_FLOAT_EQ(pc->hitpoints, 1000 - 14);
  EXPECT_FALSE(logs.contains("error"));
}

TEST_F(ControllerTest, AHitWhileWalkingIsSilent) {
  build();
  seconds(0.5f);
  axis("Vertical", 1);
  seconds(0.5f);
  // Makes sure the walking sound is running, the condition under which a hit leaves Voice silent
  // but still takes health.
  ASSERT_TRUE(pc->myAudioSource->isPlaying());
  auto* voice = find("Voice")->getComponent<AudioSource>();
  pc->gameObject().sendMessage("Damage", Variant(10.0f));
  EXPECT_FALSE(voice->isPlaying());
  EXPECT_FLOAT_EQ(pc->hitpoints, 990);
}

}  // namespace
