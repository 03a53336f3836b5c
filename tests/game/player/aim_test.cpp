#include <gtest/gtest.h>

#include "game/player/camerarotate.h"
#include "game/player/playerrotate.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using precinct_test::PlayerTest;

namespace {

class AimTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    build();
    yaw = find("Player")->getComponent<game::playerrotate>();
    pitch = find("View")->getComponent<game::camerarotate>();
    frames(1);
  }
  float bodyYaw() const { return math::deltaAngle(0, find("Player")->transform().eulerAngles().y); }
  // The camera's pitch above the horizon, in degrees.
  float viewPitch() const {
    vec3 f = find("View")->transform().forward();
    return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
  }
  game::playerrotate* yaw = nullptr;
  game::camerarotate* pitch = nullptr;
};

TEST_F(AimTest, SensitivityDropsWhileAimingAndTheViewArrivesAtOnce) {
  axis("Mouse X", 1);
  frames(1);
  EXPECT_NEAR(bodyYaw(), 6, 1e-3f) << "6 degrees a unit, reached in the same frame";
  hold("Aim", true);
  frames(1);
  EXPECT_NEAR(bodyYaw(), 6.1f, 1e-3f);
  EXPECT_FLOAT_EQ(pitch->idleSway, 0);
  hold("Aim", false);
  axis("Mouse X", 0);
  frames(1);
  EXPECT_FLOAT_EQ(pitch->idleSway, 0.01f);
}

TEST_F(AimTest, PitchStaysWithinSeventyDegrees) {
  struct Case {
    float input, limit;
  } cases[] = {{1, 70}, {-1, -70}};
  for (const Case& c : cases) {
    axis("Mouse Y", c.input);
    seconds(1);
    // Within the limit, give or take the idle sway that is added after the clamp.
    EXPECT_NEAR(viewPitch(), c.limit, 0.05f);
    EXPECT_NEAR(pitch->rotationY, c.limit, 0.05f);
  }
  axis("Mouse Y", 0);
}

TEST_F(AimTest, KickBuildsUpToItsLimitAndSettlesBack) {
  hold("Aim", true);  // no idle sway to add up meanwhile
  frames(1);
  const float start = pitch->rotationY;
  pitch->offsetY = 1;
  pitch->maxKickback = 3;
  frames(3);
  EXPECT_NEAR(pitch->totalOffsetY, 3 - 2 * 12 / 60.0f, 0.3f);
  // At the limit the kick stops (offsetY is cleared) and recovery brings the view back down.
  seconds(1);
  EXPECT_FLOAT_EQ(pitch->offsetY, 0);
  EXPECT_FLOAT_EQ(pitch->totalOffsetY, 0);
  EXPECT_NEAR(pitch->rotationY, start, 0.05f);
  hold("Aim", false);
  // The defaults never build a kick.
  yaw->offsetX = 0;
  frames(10);
  EXPECT_FLOAT_EQ(yaw->totalOffsetX, 0);
}

TEST_F(AimTest, PausedViewDoesNotTurn) {
  Time::setTimeScale(0);
  axis("Mouse X", 1);
  axis("Mouse Y", 1);
  frames(5);
  EXPECT_NEAR(bodyYaw(), 0, 1e-4f);
  EXPECT_NEAR(pitch->rotationY, 0, 1e-3f) << "only the sway of the frame before";
  Time::setTimeScale(1);
}

TEST_F(AimTest, ClimbingFacesTheLadderAndThenRestartsFromThere) {
  pc->setEnabled(false);  // it would clear `climbing` off the ladder
  yaw->climbing = true;
  yaw->ladderforward = {1, 0, 0};
  axis("Mouse X", 1);
  frames(2);
  EXPECT_NEAR(bodyYaw(), 90, 0.01f) << "look input is dropped on the ladder";
  EXPECT_FLOAT_EQ(yaw->rotationX, 0);
  yaw->climbing = false;
  frames(1);
  EXPECT_NEAR(bodyYaw(), 96, 0.01f);
  axis("Mouse X", 0);
}

TEST_F(AimTest, ClampAngleWrapsOnceThenClamps) {
  struct Case {
    float a, min, max, out;
  } cases[] = {{-400, -360, 360, -40}, {400, -360, 360, 40}, {80, -70, 70, 70}, {-800, -360, 360, -360}, {30, -70, 70, 30}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(game::clampAngle(c.a, c.min, c.max), c.out) << c.a;
  // The easing factor: 1 below a kick of 5 at the default smoothFactor, the smooth factor above.
  EXPECT_FLOAT_EQ(game::aimEasing(0, 0.2f, 1 / 200.0f), 0.625f);
  EXPECT_FLOAT_EQ(game::aimEasing(10, 0.2f, 1 / 200.0f), 0.125f);
}

}  // namespace
