// The prisoner catch of big-cat levels (PrisonerCatchScript).
#include "game/objectives/prisoner_catch_script.h"
#include "objectives_fixture.h"
#include "platform/anim/animator.h"
#include "platform/packages/waypoint/waypoint_mover.h"

namespace game::testing {
namespace {

using E = ObjectiveLink::Element;
using platform::vec3;

// The prisoner walks from WP1 towards WP2, 200 units away at speed 2, so it is still under way
// whenever a test catches it. The attack clip's 1.5 s sets the length of the wait before the
// report.
const char* kPrisonerScene = R"(
objects:
  - {name: attackbtn, active: true}
  - {name: jumpbtn}
  - {name: joystick}
  - {name: PrisonerPosition, position: [100, 0, 100]}
  - {name: EndView, position: [10, 5, 10], rotation: [20, 45, 0]}
  - {name: WP1, id: wp1, position: [0, 0, 0]}
  - {name: WP2, id: wp2, position: [0, 0, 200]}
  - name: Cat
    id: cat
    tag: Player
    position: [0, 0, -40]
    components:
      - {type: BoxCollider}
      - {type: Rigidbody, isKinematic: true}
      - type: Animation
        clips: [{name: Idle01, length: 2, wrapMode: Loop}, {name: attack, length: 1.5}, {name: Fight, length: 1, wrapMode: Loop}]
    children:
      - {name: CameraPivot, position: [0, 1, 0]}
      - name: CamHolder
        children: [{name: CatCamera, position: [0, 2, -4], components: [{type: Camera}]}]
  - name: Prisoner
    components:
      - {type: BoxCollider, isTrigger: true, size: [6, 2, 6]}
      - {type: Animator, parameters: [{name: run, kind: Bool}, {name: caught, kind: Bool}]}
      - {type: WaypointMover, waypoints: ["@wp1", "@wp2"], speed: 2}
      - {type: PrisonerCatchScript}
)";

class PrisonerTest : public ObjectivesTest {
 protected:
  // Wires the scene into the fixture's level, with LevelData as its single level and CurrentLevel
  // 1 to match. The frame comes last so that the script first updates with all of this in place.
  void load(bool dogLevel) {
    build(kPrisonerScene);
    element(E::attackbtn, "attackbtn");
    element(E::jumpbtn, "jumpbtn");
    element(E::joystick, "joystick");
    level.catAnimation = component<platform::Animation>("Cat");
    level.camHolder = object("CamHolder");
    level.endCutscene = &object("EndView")->transform();
    levelData = object("Prisoner")->addComponent<LevelData>();
    levelData->isdog = dogLevel;
    level.levels = {levelData};
    level.objectives = 1;
    GameManager::Instance().CurrentLevel = 1;
    frames(1);
  }
  void catTo(vec3 p) { object("Cat")->transform().setPosition(p); }
  // Holds the key for one frame and releases it for another, so that each call is a separate
  // press.
  void pressSpace() {
    platform::Input::setKey("space", true, platform::InputSource::Code);
    frames(1);
    platform::Input::setKey("space", false, platform::InputSource::Code);
    frames(1);
  }
  bool caught() { return component<platform::Animator>("Prisoner")->getBool("caught"); }
  LevelData* levelData = nullptr;
};

TEST_F(PrisonerTest, TheButtonShowsOnlyWhileThePlayerIsNearAndSpaceAwayFromItDoesNothing) {
  load(true);
  EXPECT_EQ(PrisonerCatchScript::instance.get(), component<PrisonerCatchScript>("Prisoner"));
  EXPECT_FALSE(object("attackbtn")->activeSelf()) << "hidden before the first frame";
  pressSpace();
  EXPECT_FALSE(caught());
  // The prisoner keeps walking, so the cat is sent to where it is now and not to a fixed point.
  catTo(object("Prisoner")->transform().position());
  steps(1);
  EXPECT_TRUE(object("attackbtn")->activeSelf());
  catTo({0, 0, -40});
  steps(1);
  EXPECT_FALSE(object("attackbtn")->activeSelf());
  pressSpace();
  EXPECT_FALSE(caught());
  EXPECT_TRUE(component<platform::WaypointMover>("Prisoner")->isMoving());
  // Deactivating the prisoner must clear the static instance, so that nothing reaches a catch that
  // is no longer active.
  object("Prisoner")->setActive(false);
  EXPECT_FALSE(PrisonerCatchScript::instance);
}

// A dog level counts the objective, 1 to 0, and reports. Any other level leaves it at 1 and turns
// the player back into a shooter before the level check.
TEST_F(PrisonerTest, TheCatchPinsThePrisonerSweepsTheCameraAndReportsAfterTwiceTheAttack) {
  struct Case {
    const char* name;
    bool dogLevel;
    int objectives;
    std::vector<std::string> calls;
  } cases[] = {
      {"big-cat level", true, 0, {"OnLevelCheck(false)"}},
      {"other level", false, 1, {"MakeMeAShooter", "OnLevelCheck(false)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.dogLevel);
    // A second of walking takes the prisoner about 2 units from its start, so the catch happens on
    // the move.
    seconds(1);
    catTo(object("Prisoner")->transform().position());
    steps(1);
    pressSpace();
    EXPECT_TRUE(caught());
    EXPECT_FALSE(component<platform::Animator>("Prisoner")->getBool("run"));
    EXPECT_FALSE(object("attackbtn")->activeSelf());
    EXPECT_FALSE(object("jumpbtn")->activeSelf());
    EXPECT_FALSE(object("joystick")->activeSelf());
    EXPECT_FALSE(level.dogJoystick);
    EXPECT_FALSE(component<platform::WaypointMover>("Prisoner")->enabled());
    // This is the PrisonerPosition object's place: the catch moves the prisoner there and disables
    // its mover, which would otherwise walk it away again.
    EXPECT_EQ(object("Prisoner")->transform().position(), vec3(100, 0, 100));
    EXPECT_FALSE(object("CamHolder")->activeSelf());
    // CamHolder has just been switched off, and a camera still parented to it would be inactive as
    // well.
    EXPECT_EQ(object("CatCamera")->transform().parent(), nullptr) << "the camera leaves the cat";
    // The pivot started at (0, 1, 0), so the catch itself raises it and moves it forward.
    EXPECT_NEAR(glm::distance(object("CameraPivot")->transform().localPosition(), vec3(0, 1.51f, 1.43f)), 0, 1e-4);
    EXPECT_TRUE(component<platform::Animation>("Cat")->isPlaying("attack"));
    // A second press finds the button hidden.
    component<PrisonerCatchScript>("Prisoner")->AttackButtonDown();
    seconds(1.3);
    // By 1.3 s the camera has reached EndView, while the report is still to come.
    EXPECT_NEAR(glm::distance(object("CatCamera")->transform().position(), vec3(10, 5, 10)), 0, 1e-3);
    EXPECT_TRUE(level.calls.empty());
    seconds(1.6);
    EXPECT_TRUE(level.calls.empty()) << "2.9 s after the press";
    // 1.3 + 1.6 + 0.15 = 3.05 s after the press, just beyond the 3 s wait. Comparing the whole
    // list also shows that the second press added no report of its own.
    seconds(0.15);  // past 2 × 1.5 s
    EXPECT_EQ(level.calls, c.calls);
    EXPECT_EQ(level.objectives, c.objectives);
    clearScene();
  }
}

}  // namespace
}  // namespace game::testing
