/*
 * Feeds axes and buttons into the input layer and checks the snapshot that InputControl leaves in
 * the ShooterPlayer on the same object. Each time the control is enabled it first plays a scripted
 * run and walk, so tests of live input call pastStartUp() before setting anything. Values set
 * through axis() and button() stay until changed, and a frame must run before they show in
 * player->input. Besides the snapshot, some tests read the control's own look and d-pad state.
 */
#include <gtest/gtest.h>

#include "game/player/input_control.h"
#include "game/player/module.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/packages/shooter/module.h"
#include "platform/packages/shooter/shooter_player.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class InputControlTest : public precinct_test::EngineTest {
 protected:
  // The modules are registered before the components are added. Input state is static and outlives
  // a test, so it is cleared here and again in TearDown, otherwise a button held in one test would
  // still be down in the next.
  void SetUp() override {
    EngineTest::SetUp();
    shooter::registerModule();
    game::player::registerModule();
    Input::reset();
    engine->addSystem(&system, InputSystem::kOrder);
    GameObject* go = GameObject::create("Player");
    control = go->addComponent<game::InputControl>();
    player = go->addComponent<ShooterPlayer>();
  }
  void TearDown() override {
    Input::reset();
    EngineTest::TearDown();
  }
  void axis(const char* name, float v) { Input::setAxis(name, v, InputSource::Scenario); }
  void button(const char* name, bool held) { Input::setButton(name, held, InputSource::Scenario); }
  // Past the start-up run.
  void pastStartUp() { frames(72); }

  // Handed to the engine by address; as a member of the test it is destroyed only after TearDown
  // has run.
  InputSystem system;
  game::InputControl* control = nullptr;
  ShooterPlayer* player = nullptr;
};

TEST_F(InputControlTest, EachShowingStartsWithASprintThenAWalkWhateverIsTouched) {
  // Back and the stick are held from the start, opposed to the scripted forward run, so any early
  // reading of them would show in moveX or moveY.
  button("Back", true);
  axis("Joystick Move X", 1);
  for (int shown = 0; shown < 2; ++shown) {
    frames(59);  // just under 1 s of real time
    EXPECT_TRUE(player->input.sprintHold);
    EXPECT_EQ(player->input.moveY, 1) << "the character runs forward";
    // Checked on the first showing alone, since the first round ends with moveX at 1.
    if (shown == 0) {
      EXPECT_EQ(player->input.moveX, 0) << "the stick is not read yet";
    }
    EXPECT_FALSE(control->inputRetrieving());
    frames(2);
    EXPECT_FALSE(player->input.sprintHold);
    EXPECT_EQ(player->input.moveY, 1) << "and walks on for 0.15 s";
    // 70 frames in all, or 1.17 s, which is past the 1 s sprint and the 0.15 s walk. The live
    // values reach the player one frame after inputRetrieving() turns true.
    frames(9);
    EXPECT_TRUE(control->inputRetrieving());
    frames(1);
    EXPECT_EQ(player->input.moveY, -1) << "then the controls count";
    EXPECT_EQ(player->input.moveX, 1);
    // Disabling must stop the reading at once, and enabling must start the scripted run again,
    // which the second round verifies.
    control->setEnabled(false);
    EXPECT_FALSE(control->inputRetrieving());
    control->setEnabled(true);
  }
}

TEST_F(InputControlTest, SticksButtonsAndTriggersAsOneSnapshot) {
  pastStartUp();
  struct Row {
    const char* what;
    float stickX, stickY;
    bool left, right, forward;
    float moveX, moveY;
  };
  // The dead zone is 0.2 and the rest is stretched back to the full range, so 0.6 gives (0.6 -
  // 0.2) / 0.8 = 0.5. Buttons add or subtract 1 after that and the sum is clamped: forward with
  // the stick forward is 2, cut to 1, while left against a full right stick cancels to 0.
  const Row rows[] = {
      {"inside the dead zone", 0.19f, 0, false, false, false, 0, 0},
      {"0.6 reads 0.5", 0.6f, 0, false, false, false, 0.5f, 0},
      {"full deflection", 0, -1, false, false, false, 0, -1},
      {"left and right together", 0, 0, true, true, false, 0, 0},
      {"left against the stick at full right", 1, 0, true, false, false, 0, 0},
      {"forward and the stick forward, clamped", 0, 1, false, false, true, 0, 1},
      {"left alone", 0, 0, true, false, false, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Every row sets all five inputs, so nothing carries over from the row before.
    axis("Joystick Move X", r.stickX);
    axis("Joystick Move Y", r.stickY);
    button("Left", r.left);
    button("Right", r.right);
    button("Forward", r.forward);
    frames(1);
    EXPECT_NEAR(player->input.moveX, r.moveX, 1e-5f);
    EXPECT_NEAR(player->input.moveY, r.moveY, 1e-5f);
  }

  // The keyboard's movement keys and a gamepad's left stick write "Horizontal" and "Vertical".
  axis("Horizontal", -1);
  frames(1);
  EXPECT_NEAR(player->input.moveX, -1, 1e-5f);
  axis("Horizontal", 0);
  axis("Vertical", 0.6f);
  frames(1);
  EXPECT_NEAR(player->input.moveY, 0.5f, 1e-5f) << "through the same dead zone";
  axis("Vertical", 0);

  // Look: the stick squared (at 60 frames a second), through the dead zone, plus the mouse.
  axis("Joystick Look X", 0.8f);
  axis("Mouse X", 0.25f);
  frames(1);
  // 0.8 squared is 0.64, and the dead zone turns that into 0.55. The mouse's 0.25 is added
  // afterwards untouched, for 0.8 in total.
  EXPECT_NEAR(control->lookInput.x, (0.64f - 0.2f) / 0.8f, 1e-3f);
  EXPECT_NEAR(player->input.lookX, 0.25f + (0.64f - 0.2f) / 0.8f, 1e-3f);
  axis("Joystick Look X", 0.4f);  // 0.16 after the squared response: inside the dead zone
  axis("Mouse X", 0);
  frames(1);
  EXPECT_EQ(player->input.lookX, 0);

  // Gamepad triggers and the fire and zoom buttons.
  axis("Xbox R Trigger", 0.5f);
  // A trigger counts as held only past a small threshold: 0.5 is over it and 0.05 is not.
  axis("Xbox L Trigger", 0.05f);
  frames(1);
  EXPECT_TRUE(player->input.fireHold);
  EXPECT_FALSE(player->input.zoomHold);
  axis("Xbox R Trigger", 0);
  button("Zoom", true);
  button("Reload", true);
  frames(1);
  EXPECT_FALSE(player->input.fireHold);
  EXPECT_TRUE(player->input.zoomHold);
  EXPECT_TRUE(player->input.reloadPress);
  // Reload is still down in this frame, so the press has to end by itself and not through a
  // release.
  frames(1);
  EXPECT_FALSE(player->input.reloadPress) << "a press lasts one frame";
  button("dogattack", true);
  frames(1);
  EXPECT_TRUE(control->attackdogAi);
}

TEST_F(InputControlTest, DpadReportsAPressOnTheFirstFrameOnly) {
  pastStartUp();
  axis("Xbox Dpad X", 1);
  std::vector<bool> presses;
  for (int i = 0; i < 4; ++i) {
    frames(1);
    presses.push_back(control->xboxDpadRightPress);
    EXPECT_TRUE(control->xboxDpadRightHold);
  }
  EXPECT_EQ(presses, (std::vector<bool>{true, false, false, false}));
  // Swings straight from right to left with no centred frame between, which must still count as a
  // new press on the left.
  axis("Xbox Dpad X", -1);
  frames(1);
  EXPECT_TRUE(control->xboxDpadLeftPress);
  EXPECT_FALSE(control->xboxDpadRightHold);
  // Centring clears the hold, the press and the remembered state; that is what lets the next push
  // report a press again.
  axis("Xbox Dpad X", 0);
  frames(1);
  EXPECT_FALSE(control->xboxDpadLeftHold || control->xboxDpadLeftPress || control->xbdpLstate);
  axis("Xbox Dpad X", 1);
  frames(1);
  EXPECT_TRUE(control->xboxDpadRightPress) << "pushed again";
}

TEST_F(InputControlTest, WhileTheCharacterRestartsFireIsHeldOffAndTheRestKept) {
  pastStartUp();
  button("Fire", true);
  button("Crouch", true);
  axis("Joystick Move X", 1);
  frames(1);
  // Confirms that fire was on, so that its absence below comes from the restart.
  ASSERT_TRUE(player->input.fireHold);
  player->restarting = true;
  // Crouch and the stick are let go while Fire stays down. The snapshot must then differ from the
  // live input both ways: fire drops although it is held, and the others keep their last values.
  button("Crouch", false);
  axis("Joystick Move X", 0);
  frames(1);
  EXPECT_FALSE(player->input.fireHold);
  EXPECT_TRUE(player->input.crouchHold) << "kept from before";
  EXPECT_EQ(player->input.moveX, 1);
}

}  // namespace
