/*
 * Checks that an Animator runs a graph loaded from file and poses a Figure's bones from it. Tests
 * set parameters, run frames, then read the current state and the local angles of the bones, so
 * both the choice of transition and the blending are covered. The clips, thresholds and fade times
 * behind the expected numbers are those of the fixture's tiny graph, and a second is 60 frames.
 */
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "tests/platform/anim/anim_fixture.h"

using namespace platform;
using anim_test::AnimTest;

namespace {

// Brings angles above 180 down to their negative form, so that -20 degrees, which may come back as
// 340, compares as -20.
float pitch(Transform* t) {
  float x = math::eulerAngles(t->localRotation()).x;
  return x > 180 ? x - 360 : x;
}
float yaw(Transform* t) {
  float y = math::eulerAngles(t->localRotation()).y;
  return y > 180 ? y - 360 : y;
}

// Counts the clip events it gets.
struct Gun : Behaviour {
  int bangs = 0;
  int last = 0;
  // Receives the event of the shot clip, whose argument text '2' arrives as a number.
  void Bang(int n) {
    ++bangs;
    last = n;
  }
  static void describe(Describe<Gun>& d) { d.method("Bang", &Gun::Bang); }
};

class GraphTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    registerType<Gun>();
    GameObject* go = GameObject::create("Officer");
    gun = go->addComponent<Gun>();
    figure = go->addComponent<Figure>();
    figure->rig = "tiny";
    animator = go->addComponent<Animator>();
    animator->graph = "tiny";
    // Woken by hand once the rig and graph names are set, the figure before the animator, so that
    // a test can ask for the graph and its state before a frame has run.
    figure->awake();
    figure->onEnable();
    animator->awake();
    animator->onEnable();
  }
  // Frames until the base layer is in `state` (at most `limit`); the number it took, or -1.
  int framesUntil(const char* state, int limit = 200, int layer = 0) {
    // A frame runs before each look, so the result is at least 1 even if the state was current
    // already.
    for (int n = 1; n <= limit; ++n) {
      frames(1);
      if (animator->isInState(state, layer)) return n;
    }
    return -1;
  }
  Gun* gun = nullptr;
  Figure* figure = nullptr;
  Animator* animator = nullptr;
};

TEST_F(GraphTest, TransitionsOnEachConditionKind) {
  ASSERT_TRUE(animator->hasGraph());
  EXPECT_TRUE(animator->isInState("Idle"));
  EXPECT_TRUE(animator->hasParameter("speed")) << "the graph's parameters join the animator's";

  animator->setFloat("speed", 0.05f);
  frames(3);
  EXPECT_TRUE(animator->isInState("Idle")) << "speed > 0.1 does not hold yet";
  animator->setFloat("speed", 1);
  frames(1);
  EXPECT_TRUE(animator->isInState("Moving")) << "float";
  EXPECT_TRUE(animator->isInTransition()) << "a 0.25 s cross-fade";
  // The 0.25 s fade is 15 frames. It has to be over before the leg is measured, or Idle's pose
  // would still be mixed in.
  frames(15);
  EXPECT_FALSE(animator->isInTransition());
  EXPECT_NEAR(pitch(figure->bone("Leg")), -10, 0.05f) << "speed 1 of 0..2 blends idle and walk half and half";
  animator->setFloat("speed", 5);
  frames(1);
  EXPECT_NEAR(pitch(figure->bone("Leg")), -20, 0.05f) << "past the last threshold: walk alone";
  float phase = animator->normalizedTime();
  // Half a second at speed 2 covers 1 s of the 2 s clip, which is half a cycle.
  frames(30);
  EXPECT_NEAR(animator->normalizedTime() - phase, 0.5f, 1e-3f) << "the 2 s walk at its motion's speed 2: a cycle a second";

  animator->setInt("Gear", 2);
  frames(2);
  EXPECT_TRUE(animator->isInState("Moving"));
  animator->setInt("Gear", 3);
  frames(1);
  EXPECT_TRUE(animator->isInState("Fast")) << "int ==";
  animator->setInt("Gear", 1);
  frames(1);
  EXPECT_TRUE(animator->isInState("Moving")) << "int !=";
  animator->setFloat("speed", 0);
  frames(1);
  EXPECT_TRUE(animator->isInState("Idle")) << "float <";

  animator->setBool("Dead", true);
  frames(1);
  EXPECT_TRUE(animator->isInState("Dead")) << "bool, from any state";
  float before = animator->normalizedTime();
  // Dead stays true, so the transition's condition holds in each of these frames; if it were taken
  // again, the time would keep falling back to the start.
  frames(6);
  EXPECT_TRUE(animator->isInState("Dead"));
  EXPECT_GT(animator->normalizedTime(), before) << "an any-state transition does not restart the state it leads to";
}

TEST_F(GraphTest, TriggerIsConsumedOnceAndExitTimeEndsTheState) {
  animator->setTrigger("Shoot");
  frames(1);
  EXPECT_TRUE(animator->isInState("Shot"));
  EXPECT_FALSE(animator->getTrigger("Shoot")) << "taken, so consumed";
  // The shot is 0.5 s with an exit time of 1: it leaves on the frame its first pass ends.
  int n = framesUntil("Idle");
  // 0.5 s at 60 frames a second, counted from the frame that entered Shot.
  EXPECT_EQ(n, 30);
  frames(40);
  EXPECT_TRUE(animator->isInState("Idle")) << "one trigger, one shot";
  EXPECT_EQ(gun->bangs, 1) << "the clip's event, once";
  EXPECT_EQ(gun->last, 2);

  // A trigger no transition can take waits for one that can.
  animator->setFloat("speed", 1);
  // Goes past the 15-frame fade into Moving, a state with no transition on Shoot.
  frames(20);
  animator->setTrigger("Shoot");
  frames(10);
  EXPECT_TRUE(animator->getTrigger("Shoot"));
  animator->setFloat("speed", 0);
  // Leaves room for two transitions in turn, Moving to Idle and then Idle to Shot, where the
  // waiting trigger is used up.
  frames(2);
  EXPECT_TRUE(animator->isInState("Shot"));
  EXPECT_FALSE(animator->getTrigger("Shoot"));
}

// The upper layer aims while the base layer runs: the legs follow the run, the arm and spine
// the aim; releasing it fades the arm back to the run.
TEST_F(GraphTest, UpperBodyLayerOverARun) {
  animator->setFloat("speed", 1);
  frames(20);  // into Moving, and through its cross-fade (which its own exits wait for)
  animator->setInt("Gear", 3);
  frames(2);
  ASSERT_TRUE(animator->isInState("Fast"));
  EXPECT_NEAR(pitch(figure->bone("Arm")), 30, 0.05f);
  animator->setBool("Armed", true);
  // The transition to Aim has no fade, so a single frame shows the full pose.
  frames(1);
  EXPECT_TRUE(animator->isInState("Aim", 1));
  // The aim clip keys Leg at 10; reading the run's -40 proves that the mask on Spine keeps it out,
  // while Arm, a child of Spine, is let in.
  EXPECT_NEAR(pitch(figure->bone("Leg")), -40, 0.05f) << "lower body: the run";
  EXPECT_NEAR(pitch(figure->bone("Arm")), -90, 0.05f) << "upper body: the aim";
  EXPECT_NEAR(yaw(figure->bone("Spine")), 20, 0.05f);
  EXPECT_NEAR(glm::angle(figure->bone("Hips")->localRotation()), 0, 1e-4f) << "outside the mask";

  // 30 + 0.5 * (-90 - 30) = -30.
  animator->setLayerWeight(1, 0.5f);
  frames(1);
  EXPECT_NEAR(pitch(figure->bone("Arm")), -30, 0.05f) << "half the layer: half way from the run's 30 to the aim's -90";
  animator->setLayerWeight(1, 1);
  animator->setBool("Armed", false);
  // One frame to take the transition and about 15 of the fade's 30. The wider tolerance below
  // allows for a frame more or less, each worth about 4 degrees at full speed, only in part.
  frames(16);  // half of the 0.5 s fade
  EXPECT_NEAR(pitch(figure->bone("Arm")), -30, 1) << "fading back";
  frames(20);
  EXPECT_TRUE(animator->isInState("Empty", 1));
  EXPECT_NEAR(pitch(figure->bone("Arm")), 30, 0.05f);
}

TEST_F(GraphTest, PlayAndCrossFadeByStateName) {
  // Goes to the state by name although the Dead parameter is false. The target counts as the
  // current state from the start of the fade, and 0.5 s later the fade is over.
  animator->crossFade("Dead", 0.5f);
  frames(1);
  EXPECT_TRUE(animator->isInState("Dead"));
  EXPECT_TRUE(animator->isInTransition());
  frames(30);
  EXPECT_FALSE(animator->isInTransition());
  // An unknown name leaves the current state alone, and asking twice logs it once.
  animator->play("Nowhere");
  animator->play("Nowhere");
  EXPECT_EQ(logs.count("no state 'Nowhere'"), 1);
  EXPECT_TRUE(animator->isInState("Dead"));
}

TEST_F(GraphTest, AGraphThatDoesNotLoadLeavesTheParameters) {
  GameObject* go = GameObject::create("Other");
  auto* a = go->addComponent<Animator>();
  a->parameters = {{"speed", AnimatorParameterType::Int}};
  a->graph = "tiny";
  // Waking loads the graph and compares its parameters with those already set; one clash of type
  // is enough to refuse the whole graph.
  a->awake();
  EXPECT_FALSE(a->hasGraph()) << "speed is an Int here and a Float in the graph";
  EXPECT_EQ(logs.count("parameter 'speed' is a Int here and a Float in graph tiny"), 1);
  // The animator stays usable as a plain store of parameters, with the type it was given.
  a->setInt("speed", 3);
  EXPECT_EQ(a->getInt("speed"), 3);
  GameObject* go2 = GameObject::create("Missing");
  auto* b = go2->addComponent<Animator>();
  b->graph = "nothing_here";
  b->awake();
  EXPECT_FALSE(b->hasGraph());
  EXPECT_EQ(logs.count("graph 'nothing_here' did not load"), 1);
}

}  // namespace
