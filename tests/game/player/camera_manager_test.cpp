#include <gtest/gtest.h>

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

TEST_F(CameraManagerTest, AWallBehindThePivotShortensTheDistance) {
  rigObject->setActive(true);
  rig->isSmoothFollow = false;
  rig->holdCamera = true;
  EXPECT_NEAR(rig->collisionProbe(-6), -6, 1e-5f) << "nothing behind";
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
