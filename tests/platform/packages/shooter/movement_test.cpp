#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/time.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

using namespace platform;
using precinct_test::ShooterTest;

namespace {

class MovementTest : public ShooterTest {};

TEST_F(MovementTest, SpeedsAndHeightsPerStance) {
  struct Case {
    const char* what;
    bool sprint, crouch, prone;
    float speed, height;
    Stance stance;
  } cases[] = {
      {"walk", false, false, false, 4.5f, 1.8f, Stance::Stand},
      {"sprint", true, false, false, 7.5f, 1.8f, Stance::Stand},
      {"crouch", false, true, false, 2.2f, 1.15f, Stance::Crouch},
      {"crouch ignores sprint", true, true, false, 2.2f, 1.15f, Stance::Crouch},
      {"prone", false, false, true, 1.0f, 0.75f, Stance::Prone},
  };
  ground(400);
  for (const Case& c : cases) {
    makePlayer();
    settle();
    const float standingFeet = feetY();
    input().moveY = 1;
    input().sprintHold = c.sprint;
    input().crouchHold = c.crouch;
    input().proneHold = c.prone;
    seconds(1.5f);
    EXPECT_NEAR(walker->speed(), c.speed, 0.05f) << c.what;
    EXPECT_NEAR(walker->mover()->height(), c.height, 1e-4f) << c.what;
    EXPECT_EQ(walker->stance(), c.stance) << c.what;
    // Resizing keeps the feet on the floor: no sinking into it, no dropping onto it.
    EXPECT_NEAR(feetY(), standingFeet, 0.01f) << c.what;
    EXPECT_TRUE(walker->isGrounded()) << c.what;
    // Let go: the player eases to a stop rather than halting dead.
    input() = {};
    frames(1);
    EXPECT_GT(walker->speed(), 0.1f) << c.what;
    seconds(0.5f);
    EXPECT_NEAR(walker->speed(), 0, 1e-3f) << c.what;
    destroy(&player->gameObject());
    frames(1);
  }
}

// A marksman's post is held: sprinting on the stick, jumping or nothing underfoot move the player
// neither way while it is anchored, the view still turns; cleared, it walks and falls again.
TEST_F(MovementTest, AnAnchoredPlayerStaysWhereItIsPlaced) {
  ground();
  makePlayer();
  settle();
  walker->anchored = true;
  walker->teleport({0, 6, 0}, 0);  // in the air above the floor
  input().moveY = 1;
  input().moveX = 0.5f;
  input().sprintHold = true;
  input().lookX = 2;
  seconds(1);
  press(&ShooterInput::jumpPress);
  EXPECT_EQ(player->transform().position(), vec3(0, 6, 0));
  EXPECT_EQ(walker->speed(), 0);
  EXPECT_NEAR(walker->yaw(), 122, 1) << "looking round still works";
  walker->anchored = false;
  seconds(1.5f);
  const vec3 at = player->transform().position();
  EXPECT_GT(std::hypot(at.x, at.z), 2) << "walking again";
  EXPECT_LT(feetY(), 0.5f) << "down on the floor";
}

TEST_F(MovementTest, AcceleratesOverAFewFrames) {
  ground();
  makePlayer();
  settle();
  input().moveY = 1;
  frames(1);
  EXPECT_GT(walker->speed(), 0);
  EXPECT_LT(walker->speed(), 4.5f * 0.5f);
  seconds(0.3f);
  EXPECT_NEAR(walker->speed(), 4.5f, 0.05f);
}

TEST_F(MovementTest, JumpHeightAndInterval) {
  ground();
  makePlayer();
  settle();
  const float floor = feetY();
  press(&ShooterInput::jumpPress);
  float peak = floor;
  int airborne = 0;
  while (!walker->isGrounded() || airborne == 0) {
    peak = std::max(peak, feetY());
    ++airborne;
    frames(1);
    ASSERT_LT(airborne, 300);
  }
  EXPECT_NEAR(peak - floor, walker->jumpHeight, 0.06f);
  // Time in the air of a 1 m jump under 20 m/s²: 2·sqrt(2h/g) ≈ 0.63 s.
  EXPECT_NEAR(airborne / 60.0f, 0.63f, 0.05f);
  EXPECT_NEAR(feetY(), floor, 0.01f);

  // Straight after landing a jump press is ignored; after the interval it jumps.
  press(&ShooterInput::jumpPress);
  frames(2);
  EXPECT_NEAR(feetY(), floor, 0.01f);
  seconds(walker->jumpInterval);
  press(&ShooterInput::jumpPress);
  frames(5);
  EXPECT_GT(feetY(), floor + 0.2f);
}

TEST_F(MovementTest, StandingUpWaitsForHeadRoomUnderALowCeiling) {
  ground();
  // A slab whose underside is 1.6 m up, from z = 2 on: room to crouch under, not to stand.
  box("Ceiling", {0, 2.1f, 6}, {6, 1, 8});
  makePlayer();
  settle();
  input().crouchHold = true;
  input().moveY = 1;
  seconds(2);
  ASSERT_GT(player->transform().position().z, 3);
  input().moveY = 0;
  input().crouchHold = false;
  seconds(0.5f);
  EXPECT_EQ(walker->stance(), Stance::Crouch);
  EXPECT_NEAR(walker->mover()->height(), walker->crouchHeight, 1e-4f);
  // From prone under it, letting go gets as far as a crouch.
  input().proneHold = true;
  seconds(0.3f);
  EXPECT_EQ(walker->stance(), Stance::Prone);
  input().proneHold = false;
  seconds(0.3f);
  EXPECT_EQ(walker->stance(), Stance::Crouch);
  // Out in the open it stands up by itself.
  input().moveY = -1;
  seconds(3);
  EXPECT_LT(player->transform().position().z, 1);
  EXPECT_EQ(walker->stance(), Stance::Stand);
  EXPECT_NEAR(walker->mover()->height(), walker->standHeight, 1e-4f);
}

TEST_F(MovementTest, LookIsHeldWithinThePitchLimits) {
  ground();
  makePlayer();
  settle();
  input().lookY = 500;
  frames(1);
  EXPECT_FLOAT_EQ(walker->pitch(), walker->maxPitch);
  EXPECT_GT(camera->transform().forward().y, 0.9f);  // up is up
  input().lookY = -500;
  frames(1);
  EXPECT_FLOAT_EQ(walker->pitch(), walker->minPitch);
  input().lookY = 0;
  input().lookX = 90;
  frames(1);
  EXPECT_NEAR(player->transform().forward().x, 1, 1e-3f);  // turning right faces +x
}

TEST_F(MovementTest, ViewBobsWhileWalkingAndDipsOnLanding) {
  ground(400);
  makePlayer();
  settle();
  input().moveY = 1;
  float low = 10, high = -10;
  for (int i = 0; i < 90; ++i) {
    frames(1);
    low = std::min(low, walker->viewOffset());
    high = std::max(high, walker->viewOffset());
  }
  EXPECT_GT(high - low, walker->bobAmount);       // it bobs …
  EXPECT_LT(high - low, 2 * walker->bobAmount + 1e-4f);  // … a little
  input() = {};
  seconds(1);
  EXPECT_NEAR(walker->viewOffset(), 0, 1e-3f);

  // A fall from 3 m dips the view when it lands, then it comes back.
  walker->teleport({0, 3, 0}, 0);
  float lowest = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    lowest = std::min(lowest, walker->viewOffset());
  }
  EXPECT_LT(lowest, -0.05f);
  seconds(1);
  EXPECT_NEAR(walker->viewOffset(), 0, 1e-3f);
}

TEST_F(MovementTest, LeanMovesTheHeadAndItsColliderOnLayer20) {
  ground();
  makePlayer();
  settle();
  EXPECT_EQ(player->gameObject().layer(), 11);
  EXPECT_EQ(walker->leanCollider->gameObject().layer(), 20);
  input().leanRightHold = true;
  seconds(0.5f);
  EXPECT_FLOAT_EQ(walker->lean(), 1);
  EXPECT_NEAR(camera->transform().position().x, walker->leanDistance, 1e-3f);
  EXPECT_NEAR(walker->leanCollider->position().x, walker->leanDistance, 1e-3f);
  // A wall at the right shoulder cuts the lean short.
  input().leanRightHold = false;
  seconds(0.5f);
  box("Wall", {0.75f, 1, 0}, {0.5f, 4, 4});
  input().leanRightHold = true;
  seconds(0.5f);
  EXPECT_LT(camera->transform().position().x, 0.31f);
}

}  // namespace
