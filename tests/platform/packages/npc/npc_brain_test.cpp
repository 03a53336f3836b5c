/*
 * Drives an NPCBrain through simulated frames and checks what it notices, whom it targets and how
 * its state changes: sight, hearing, hunting round a wall, cover, fleeing and being hit. A test
 * bakes the navmesh once its walls stand, places a player where one is needed, then makes
 * characters with gunman(). Stimuli come either from moving the player and letting frames run, or
 * from shotFired(), onAttacked() and huntPlayer(), whose effect is often asserted before another
 * frame runs. Results are read from the brain's fields, the animator parameters it writes and the
 * times its AttackRecorder was told to fire.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/physics.h"
#include "tests/platform/packages/npc/npc_fixture.h"

using namespace platform;
using npc_test::AttackRecorder;
using npc_test::NPCTest;

namespace {

// Distance over the ground: y is dropped, so differences in height do not count.
float flat(vec3 a, vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The humanoid graph's parameters the brain writes, on an animator it drives.
Animator* humanoidParameters(NPCBrain* brain) {
  auto* a = brain->gameObject().addComponent<Animator>();
  brain->animator = a;
  // Only the first entry names std::pair: it fixes the element type of the list, and the bare
  // braces after it convert to that type.
  for (auto [name, type] : {std::pair{"speed", AnimatorParameterType::Float}, {"Aim", AnimatorParameterType::Bool},
                            {"Fire", AnimatorParameterType::Trigger}, {"Flee", AnimatorParameterType::Bool},
                            {"Cower", AnimatorParameterType::Bool}, {"crouch", AnimatorParameterType::Bool}}) {
    AnimatorParameter p;
    p.name = name;
    p.type = type;
    a->parameters.push_back(p);
  }
  return a;
}

// Each rejected position fails on one condition alone. (-12, 17) is 20.8 m away, just past the
// sight range of 20, yet its line passes the wall at x = -3.5, clear of the edge at -3. (12, 3) is
// near enough but 76° off the +z the gunman faces, and (0, 10) is in cone and range with only the
// wall in between.
TEST_F(NPCTest, SeesOnlyInsideItsConeInRangeAndInTheOpen) {
  wall({0, 1.5f, 5}, {6, 3, 0.5f});  // x from −3 to 3 across z = 5
  bake();
  makePlayer({0, 0, 0});
  struct Case {
    const char* what;
    vec3 player;
    bool seen;
  } cases[] = {
      {"in front, beside the wall", {-8, 0, 8}, true},
      {"in front, close", {0, 0, 3}, true},
      {"behind", {0, 0, -8}, false},
      {"beyond its range", {-12, 0, 17}, false},
      {"outside the cone", {12, 0, 3}, false},
      {"behind the wall", {0, 0, 10}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    movePlayer(c.player);
    // A new brain for each case, without an agent so that it stays at the origin: a target
    // remembered from the case before would spoil the next one.
    NPCBrain* brain = gunman("Gunman", {0, 0, 0}, false);
    seconds(0.25f);  // more than one look
    EXPECT_EQ(brain->targetVisible, c.seen);
    EXPECT_EQ(brain->target.get() == &player->transform(), c.seen);
    // canSee() is asked directly about a point 1.6 m above the player's feet, and must agree with
    // what the brain found by its own periodic looks.
    EXPECT_EQ(brain->canSee(c.player + vec3{0, 1.6f, 0}, &player->transform()), c.seen);
    if (c.seen) {
      EXPECT_NE(brain->state, NPCState::Patrol) << "it noticed the player";
    }
    destroy(&brain->gameObject());
    // Destruction completes during a frame, so this one clears the old gunman before the next is
    // made.
    frames(1);
  }
  // A friend of the player's faction never takes the player for a target.
  movePlayer({0, 0, 3});
  // The same spot, 3 m ahead, was noticed by a faction 2 gunman in the table above, so only the
  // faction can make the difference.
  NPCBrain* friendly = gunman("Friend", {0, 0, 0}, false, 1);
  seconds(0.5f);
  EXPECT_FALSE(friendly->target);
  EXPECT_EQ(friendly->state, NPCState::Patrol);
}

TEST_F(NPCTest, HuntsAroundAWallToWhereItLastSawThePlayerThenAttacksAtItsRate) {
  wall({0, 1.5f, 0}, {12, 3, 0.5f});  // x from −6 to 6 across z = 0
  bake();
  makePlayer({-10, 0, 4});
  NPCBrain* brain = gunman("Gunman", {-10, 0, -6});
  brain->attackRate = 0.5f;
  Animator* anim = humanoidParameters(brain);
  auto* gun = brain->gameObject().getComponent<AttackRecorder>();
  seconds(1);
  ASSERT_EQ(brain->state, NPCState::Attack);
  EXPECT_TRUE(anim->getBool("Aim"));
  ASSERT_FALSE(gun->fired.empty());
  // The player slips behind the wall; the gunman goes to where it saw them last, finds them
  // from there and shoots again.
  movePlayer({0, 0, 8});
  // From (-10, -6) the line to the player at (0, 8) crosses z = 0 at x = -5.7, just inside the
  // wall's end at -6, so sight is lost.
  seconds(0.5f);
  EXPECT_EQ(brain->state, NPCState::Hunt);
  // The remembered z is that of the old position, 4, and not the 8 where the player is now: the
  // hunt must not know more than the gunman saw.
  EXPECT_NEAR(brain->lastSeenTargetPos.z, 4, 1e-3);
  bool ranHalfway = false;
  // Steps one frame at a time so that the path is checked everywhere, and gives up after 600
  // frames, which is 10 s.
  for (int f = 0; f < 60 * 10 && brain->state != NPCState::Attack; ++f) {
    frames(1);
    vec3 p = brain->transform().position();
    // 0.25 is half the wall's thickness and 0.3 the clearance demanded on top of it.
    ASSERT_FALSE(std::abs(p.z) < 0.25f + 0.3f && std::abs(p.x) < 6) << "walked into the wall at " << p.x << ", " << p.z;
    // Latches on any single frame of the hunt with speed above 3; it does not have to hold that
    // speed.
    if (anim->getFloat("speed") > 3) ranHalfway = true;
  }
  ASSERT_EQ(brain->state, NPCState::Attack);
  EXPECT_TRUE(ranHalfway) << "it runs when it hunts";
  vec3 p = brain->transform().position();
  EXPECT_GT(flat(p, {-10, 0, -6}), 2) << "it moved on to find the player";
  EXPECT_TRUE(p.z > 0 || p.x < -6) << "and sees past the wall's end";
  // From here on it fires at its decision rate while it keeps the player in sight.
  std::size_t before = gun->fired.size();
  seconds(3);
  ASSERT_GE(gun->fired.size(), before + 5);
  // Starts one past the first new shot, because the gap before that shot may reach back to the
  // time before this count began.
  for (std::size_t i = before + 1; i < gun->fired.size(); ++i) {
    float gap = gun->fired[i] - gun->fired[i - 1];
    EXPECT_GE(gap, 0.5f - 1e-4f);
    // A shot can only fall on a frame, so it may come late by up to a frame; the half frame more
    // absorbs rounding.
    EXPECT_LT(gap, 0.5f + 1.5f / 60);
  }
  // Compared over the whole test, so every attack the brain counted reached the recorder exactly
  // once.
  EXPECT_EQ(brain->attackCalls(), static_cast<int>(gun->fired.size()));
}

// All three shots come from the same place, 10 m behind. The first two differ only in hearing
// radius, 30 against 5; the first and last differ in the shooter's side and in whether a shooter
// is passed at all.
TEST_F(NPCTest, HearsShotsAndTurnsToHuntAHostileShooter) {
  bake();
  makePlayer({0, 0, -10});  // right behind it
  struct Case {
    const char* what;
    vec3 at;
    int faction;
    float hearing;
    bool hunts;
  } cases[] = {
      {"the player's shot behind it", {0, 0, -10}, 1, 30, true},
      {"a shot beyond its hearing", {0, 0, -10}, 1, 5, false},
      {"a shot of its own side", {0, 0, -10}, 2, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NPCBrain* brain = gunman("Gunman", {0, 0, 0});
    brain->hearingRadius = c.hearing;
    seconds(0.3f);
    // Still on patrol with the player 10 m behind, which shows that any later hunt was started by
    // the sound and not by sight.
    ASSERT_EQ(brain->state, NPCState::Patrol);
    registry->shotFired(c.at, c.faction == 1 ? &player->transform() : nullptr, c.faction);
    // No frame has run since the shot: the registry passes it on within the call.
    EXPECT_EQ(brain->state == NPCState::Hunt, c.hunts);
    if (c.hunts) {
      EXPECT_EQ(brain->target.get(), &player->transform());
      seconds(2);
      EXPECT_EQ(brain->state, NPCState::Attack) << "it turned round and found the shooter";
      EXPECT_TRUE(brain->targetVisible);
    }
    destroy(&brain->gameObject());
    frames(1);
  }
}

// The pillar covers x and z from 3 to 5. The player at z = 14 has an open line down x = 0 to the
// gunman, who therefore attacks first and has to move to get the pillar in between.
TEST_F(NPCTest, TakesCoverWhereThePlayerCannotSeeIt) {
  wall({4, 1.5f, 4}, {2, 3, 2});  // a pillar to its right
  bake();
  makePlayer({0, 0, 14});
  NPCBrain* brain = gunman("Gunman", {0, 0, 0});
  brain->useCover = true;
  brain->coverRadius = 8;
  brain->coverTime = 2;
  Animator* anim = humanoidParameters(brain);
  seconds(0.5f);
  ASSERT_EQ(brain->state, NPCState::Attack);
  brain->onAttacked(&player->transform(), true);
  frames(1);
  ASSERT_EQ(brain->state, NPCState::TakeCover);
  // The crouch parameter serves as the sign of arrival; the state alone turns to TakeCover before
  // the gunman has gone anywhere.
  for (int f = 0; f < 60 * 6 && !anim->getBool("crouch"); ++f) frames(1);
  ASSERT_TRUE(anim->getBool("crouch")) << "it reached its cover";
  // The gunman is crouching, so the line is aimed at 0.6 of its standing eye height.
  vec3 head = brain->transform().position() + vec3{0, brain->eyeHeight * 0.6f, 0};
  EXPECT_TRUE(Physics::linecast(player->transform().position() + vec3{0, 1.6f, 0}, head, 1))
      << "the pillar is between them";
  // The cover radius is 8; the extra metre is tolerance.
  EXPECT_LT(flat(brain->transform().position(), {0, 0, 0}), 9);
  // It waits there, then comes out to fight again.
  seconds(2.5f);
  EXPECT_NE(brain->state, NPCState::TakeCover);
}

// A faction 0 character hears a shot 4 m to its side with no shooter given. It flees at once,
// cowers when it has run, and returns to patrol after its cowerTime of 3 s.
TEST_F(NPCTest, CiviliansFleeFromGunfireThenCower) {
  bake();
  NPCBrain* civilian = gunman("Passer-by", {0, 0, 0}, true, 0);
  civilian->cowerTime = 3;
  Animator* anim = humanoidParameters(civilian);
  seconds(0.3f);
  registry->shotFired({4, 0, 0}, nullptr, 2);
  EXPECT_EQ(civilian->state, NPCState::Flee);
  seconds(0.5f);
  EXPECT_TRUE(anim->getBool("Flee"));
  for (int f = 0; f < 60 * 10 && !anim->getBool("Cower"); ++f) frames(1);
  EXPECT_TRUE(anim->getBool("Cower"));
  // It began 4 m from the shot, so it must have gained more than 11 m.
  EXPECT_GT(flat(civilian->transform().position(), {4, 0, 0}), 15) << "it ran away from the shot";
  EXPECT_FALSE(civilian->target) << "civilians never fight";
  seconds(3.5f);
  EXPECT_EQ(civilian->state, NPCState::Patrol);
}

// The gunman is faction 2. In the second row the flag alone makes it ignore the player, while in
// the last row the shared faction does so with the flag off. attackerFaction is not read in the
// rows where the player attacks.
TEST_F(NPCTest, FriendlyFireIsIgnoredWhenFlaggedAndFromItsOwnFaction) {
  bake();
  makePlayer({0, 0, -15});
  struct Case {
    const char* what;
    bool byPlayer;
    bool ignoreFriendlyFire;
    int attackerFaction;
    bool turns;
  } cases[] = {
      {"the player shoots an enemy", true, false, 0, true},
      {"the player shoots a friend who ignores it", true, true, 0, false},
      {"a rival gang member shoots it", false, false, 3, true},
      {"its own gang shoots it", false, false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NPCBrain* brain = gunman("Gunman", {0, 0, 0});
    brain->ignoreFriendlyFire = c.ignoreFriendlyFire;
    NPCBrain* shooter = c.byPlayer ? nullptr : gunman("Shooter", {5, 0, -10}, true, c.attackerFaction);
    Transform* attacker = c.byPlayer ? &player->transform() : &shooter->transform();
    // No frame runs between making the characters and the checks below, so nothing they might see
    // can set the target; it comes from this call.
    brain->onAttacked(attacker, c.byPlayer);
    EXPECT_FLOAT_EQ(brain->lastAttackedTime, Time::time()) << "the time of the attack is kept either way";
    EXPECT_EQ(brain->target.get() == attacker, c.turns);
    EXPECT_EQ(brain->alreadyDamaged, c.turns);
    EXPECT_EQ(brain->playerAttacked, c.turns && c.byPlayer);
    if (c.turns && c.byPlayer) {
      EXPECT_FLOAT_EQ(brain->targetEyeHeight, 0.25f * 2);  // a quarter of the player's capsule
      // The player has no brain, so targetAI stays empty for it, whereas another character's brain
      // is stored there.
      EXPECT_FALSE(brain->targetAI);
    }
    if (c.turns && !c.byPlayer) {
      EXPECT_EQ(brain->targetAI.get(), shooter);
    }
    destroy(&brain->gameObject());
    if (shooter) destroy(&shooter->gameObject());
    frames(1);
  }
}

// Both stand at x = 0 on opposite sides of a wall reaching from -6 to 6, so no shot is possible
// until the gangster has gone round one end.
TEST_F(NPCTest, HuntThePlayerOrderRunsToThePlayerAndShoots) {
  wall({0, 1.5f, 0}, {12, 3, 0.5f});
  bake();
  makePlayer({0, 0, 10});
  NPCBrain* brain = gunman("Gangster", {0, 0, -10}, true, 3);
  auto* gun = brain->gameObject().getComponent<AttackRecorder>();
  seconds(0.3f);
  brain->huntingPlayer = true;
  brain->huntPlayer();
  // The order itself moves the gangster from faction 3 to 2.
  EXPECT_EQ(brain->faction, 2);
  EXPECT_FLOAT_EQ(brain->attackRange, 30);
  EXPECT_FLOAT_EQ(brain->targetEyeHeight, 0.5f);
  EXPECT_EQ(brain->state, NPCState::Hunt);
  for (int f = 0; f < 60 * 12 && gun->fired.empty(); ++f) frames(1);
  EXPECT_FALSE(gun->fired.empty()) << "it came round the wall and fired";
}

}  // namespace
