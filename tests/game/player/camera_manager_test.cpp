#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/camera_manager.h"
#include "game/player/module.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/camera.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;

namespace {

class CameraManagerTest : public precinct_test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    game::player::registerModule();
    Input::reset();
    engine->addSystem(&input, InputSystem::kOrder);
    cat = GameObject::create("Cat");
    cat->setTag("Player");
    rigObject = GameObject::create("Rig");
    rigObject->setActive(false);
    GameObject* pivot = GameObject::create("Pivot", &rigObject->transform());
    pivot->transform().setLocalPosition({0, 1, 0});
    GameObject* view = GameObject::create("Camera", &pivot->transform());
    view->transform().setLocalPosition({0, 0, -6});
    view->addComponent<Camera>();
    rig = rigObject->addComponent<game::CameraManager>();
    rig->addDefualtAsNormal = true;
    rig->ignoreLayers = 1;
  }
  void TearDown() override {
    Input::reset();
    PhysicsTest::TearDown();
  }
  InputSystem input;
  GameObject* cat = nullptr;
  GameObject* rigObject = nullptr;
  game::CameraManager* rig = nullptr;
};

TEST_F(CameraManagerTest, FollowsTheTargetsFlatFacingAndIgnoresLookInput) {
  rigObject->setActive(true);
  EXPECT_EQ(rig->activeStateID, "Normal");
  cat->transform().setPosition({5, 0, 3});
  cat->transform().setRotation(math::euler(30, 90, 0));  // pitched: only the flat facing counts
  Input::setAxis("Mouse X", 5, InputSource::Scenario);
  frames(1);
  EXPECT_EQ(rig->target.get(), &cat->transform()) << "the object tagged Player while no level names one";
  EXPECT_EQ(rigObject->transform().position(), (vec3{5, 0, 3})) << "snaps to the target";
  frames(120);
  EXPECT_NEAR(glm::dot(rigObject->transform().forward(), vec3{1, 0, 0}), 1, 1e-3f);
  EXPECT_EQ(rig->lookAngle, 0) << "no look input in the automatic follow";
}

// The big cat's view: shown, it starts behind the cat whichever way the cat faces; a turn is
// followed over a few tenths of a second of game time, not in the step; a run is followed a
// little behind, never further than the lag allows, and the view settles on the cat when it stops.
TEST_F(CameraManagerTest, TheEasedFollowStartsBehindTheTargetAndEasesTurnsAndRunsOnGameTime) {
  rig->followSmoothTime = 0.06f;
  rig->maxFollowLag = 0.5f;
  cat->transform().setPosition({3, 0, 4});
  cat->transform().setRotation(math::euler(0, 270, 0));
  rigObject->setActive(true);
  frames(1);
  EXPECT_EQ(rigObject->transform().position(), (vec3{3, 0, 4}));
  EXPECT_NEAR(glm::dot(rigObject->transform().forward(), vec3{-1, 0, 0}), 1, 1e-4f) << "behind it from the first frame";

  auto yawGap = [&] { return math::angle(rigObject->transform().rotation(), math::euler(0, 0, 0)); };
  cat->transform().setRotation(math::euler(0, 0, 0));  // a quarter turn in one step
  frames(1);
  EXPECT_GT(yawGap(), 80) << "one frame follows a twelfth of the turn";
  frames(29);
  EXPECT_GT(yawGap(), 0.5f) << "half a second on it is still easing in";
  EXPECT_LT(yawGap(), 10);
  frames(60);
  EXPECT_LT(yawGap(), 0.1f);

  // A run along +z at 8 m/s, moved frame by frame as a body is.
  float worstLag = 0, lastLag = 0;
  for (int i = 0; i < 120; ++i) {
    cat->transform().setPosition(cat->transform().position() + vec3{0, 0, 8.0f / 60});
    frames(1);
    lastLag = glm::distance(rigObject->transform().position(), cat->transform().position());
    worstLag = std::max(worstLag, lastLag);
  }
  EXPECT_GT(lastLag, 0.2f) << "the view trails a running cat a little";
  EXPECT_LE(worstLag, 0.5f + 1e-4f) << "and never more than the lag allows";
  frames(30);
  EXPECT_LT(glm::distance(rigObject->transform().position(), cat->transform().position()), 0.01f) << "stopped, it settles";

  // A kerb: the ground probe lifts the cat 0.15 m in one step; the view rises over a few frames.
  cat->transform().setPosition(cat->transform().position() + vec3{0, 0.15f, 0});
  frames(1);
  const float rose = rigObject->transform().position().y - (cat->transform().position().y - 0.15f);
  EXPECT_GT(rose, 0.0f);
  EXPECT_LT(rose, 0.1f);

  // A teleport (a retry, a placement) is not chased across the city.
  cat->transform().setPosition({40, 0, -30});
  frames(1);
  EXPECT_EQ(rigObject->transform().position(), (vec3{40, 0, -30}));
}

TEST_F(CameraManagerTest, AWallBehindThePivotShortensTheDistance) {
  rigObject->setActive(true);
  rig->isSmoothFollow = false;
  rig->holdCamera = true;
  EXPECT_NEAR(rig->collisionProbe(-6), -6, 1e-5f) << "nothing behind";
  trigger("Zone", {0, 1, -2}, {6, 6, 1});
  steps(1);
  EXPECT_NEAR(rig->collisionProbe(-6), -6, 1e-5f) << "a level's trigger volume is not a wall";
  box("Wall", {0, 1, -3.5f}, {10, 10, 1});  // its face 3 m behind the pivot
  steps(1);
  EXPECT_NEAR(rig->collisionProbe(-6), -2, 1e-4f);
  frames(240);
  EXPECT_NEAR(rig->cameraTrans->localPosition().z, -2, 0.01f);
}

TEST_F(CameraManagerTest, AWallBesideTheLineStopsTheCameraAtTheLastProbeThatTouchesIt) {
  rigObject->setActive(true);
  // A thin post 0.6 m to the right of the line, reaching from 2.5 m to 3.5 m behind the pivot:
  // only the probe at 3 m (i = 2 of 0…4, a quarter of 6 m apart) finds it.
  box("Post", {0.7f, 1, -3}, {0.2f, 3, 1});
  steps(1);
  EXPECT_NEAR(rig->collisionProbe(-6), -3 / 1.5f, 1e-4f);
}

TEST_F(CameraManagerTest, StatesChangeByExactNameOnly) {
  game::CameraState close;
  close.id = "Close";
  close.cameraZ = -3;
  close.minAngle = -10;
  close.maxAngle = 20;
  rig->cameraStates = {close};
  rigObject->setActive(true);
  ASSERT_EQ(rig->cameraStates.size(), 2u);
  EXPECT_EQ(rig->activeStateID, "Normal");
  rig->ChangeState("close");
  EXPECT_EQ(rig->activeStateID, "Normal") << "names match exactly";
  rig->ChangeState("Close", false, false);
  EXPECT_EQ(rig->activeStateID, "Close");
  EXPECT_FALSE(rig->isController);
  EXPECT_EQ(rig->GetState("Nope"), nullptr);
}

TEST_F(CameraManagerTest, ManualTurnClampsTheTiltAndResetsTheYawPastAFullTurnBack) {
  rigObject->setActive(true);
  rig->isSmoothFollow = false;
  rig->turnSmooth = 0;
  Input::setAxis("Mouse Y", -100, InputSource::Scenario);
  frames(2);
  EXPECT_FLOAT_EQ(rig->tiltAngle, 60) << "the default state's upper limit";
  Input::setAxis("Mouse Y", 100, InputSource::Scenario);
  frames(2);
  EXPECT_FLOAT_EQ(rig->tiltAngle, 5) << "and its lower one";
  Input::setAxis("Mouse Y", 0, InputSource::Scenario);

  Input::setAxis("Mouse X", -50, InputSource::Scenario);  // 275 degrees a frame with the controller speed
  frames(1);
  EXPECT_FLOAT_EQ(rig->lookAngle, -275);
  quat before = rigObject->transform().rotation();
  frames(1);
  EXPECT_FLOAT_EQ(rig->lookAngle, 0) << "past -360 it starts again at 0";
  EXPECT_EQ(rigObject->transform().rotation(), before) << "with no yaw easing that frame";
}

}  // namespace
