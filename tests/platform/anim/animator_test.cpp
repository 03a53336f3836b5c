/*
 * Checks the Animator through its public calls: typed parameters, damped floats and the IK pass.
 * Each test starts from one object built from scene text, holding an Animator and a Rider that
 * records the IK callbacks it gets. Stepping frames runs the AnimationSystem, which calls the
 * Rider, and the Rider writes weights and a target back into the same Animator for the test to
 * read. Log lines are counted as well, since wrong use is reported there rather than thrown.
 */
#include <gtest/gtest.h>

#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/module.h"
#include "platform/core/game_object.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// Poses both hands on a target, the way a rider holds the handlebars.
struct Rider : Behaviour, AnimatorIKReceiver {
  bool ikActive = true;
  bool explode = false;
  std::vector<int> layers;
  void onAnimatorIK(int layer) override {
    // Recorded before the throw, so a call that fails still counts. The list is not cleared within
    // a test, so later checks compare running totals.
    layers.push_back(layer);
    if (explode) throw std::runtime_error("no hands");
    auto* an = getComponent<Animator>();
    float w = ikActive ? 1.0f : 0.0f;
    an->setIKPositionWeight(AvatarIKGoal::RightHand, w);
    // Doubled on purpose: with ikActive set this passes 2, which must read back as 1.
    an->setIKRotationWeight(AvatarIKGoal::RightHand, w * 2);
    an->setIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
  }
  static void describe(Describe<Rider>& d) { d.field("ikActive", &Rider::ikActive); }
};

class AnimatorTest : public precinct_test::EngineTest {
 protected:
  // Types are registered before the scene text is built, because the text names Animator and Rider
  // by type.
  void SetUp() override {
    EngineTest::SetUp();
    anim::registerModule();
    registerType<Rider>();
    AnimationSystem::reset();
    engine->addSystem(&system, AnimationSystem::kOrder);
    scene_file::buildFromString(R"(
- name: Atv
  components:
    - type: Animator
      parameters:
        - {name: Speed, kind: Float, defaultFloat: 0.25}
        - {name: Gear, kind: Int, defaultInt: 1}
        - {name: Dead, kind: Bool}
        - {name: Jump, kind: Trigger}
    - type: Rider
)");
    animator = GameObject::find("Atv")->getComponent<Animator>();
    rider = GameObject::find("Atv")->getComponent<Rider>();
  }
  AnimationSystem system;
  Animator* animator = nullptr;
  Rider* rider = nullptr;
};

TEST_F(AnimatorTest, ParametersKeepTheirTypesAndDefaults) {
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.25f);
  EXPECT_EQ(animator->getInt("Gear"), 1);
  animator->setInt("Gear", 3);
  animator->setBool("Dead", true);
  animator->setTrigger("Jump");
  EXPECT_EQ(animator->getInt("Gear"), 3);
  EXPECT_TRUE(animator->getBool("Dead"));
  EXPECT_TRUE(animator->getTrigger("Jump"));
  // No graph is given in the scene text, so the trigger has to stay set through these frames until
  // resetTrigger.
  frames(5);
  EXPECT_TRUE(animator->getTrigger("Jump")) << "nothing consumes a trigger";
  animator->resetTrigger("Jump");
  EXPECT_FALSE(animator->getTrigger("Jump"));

  animator->setFloat("Gear", 2);   // wrong type
  animator->setFloat("Speeed", 2);  // not declared
  // The misspelt name is used three times, counting the read below, yet only one log line is
  // expected.
  animator->setFloat("Speeed", 3);
  EXPECT_EQ(animator->getInt("Gear"), 3);
  EXPECT_FLOAT_EQ(animator->getFloat("Speeed"), 0);
  EXPECT_EQ(logs.count("no parameter 'Speeed'"), 1);
  EXPECT_EQ(logs.count("it is a Int parameter"), 1);
}

TEST_F(AnimatorTest, DampedFloatApproachesWithoutOvershoot) {
  float last = animator->getFloat("Speed");
  for (int i = 0; i < 120; ++i) {
    // Steps of 1/60 s with a damp time of 0.1 s: 120 of them make 2 s, or twenty damp times,
    // enough to come from 0.25 to within 0.001 of 1.
    animator->setFloat("Speed", 1, 0.1f, 1.0f / 60);
    float now = animator->getFloat("Speed");
    EXPECT_GE(now, last);
    EXPECT_LE(now, 1.0f);
    last = now;
  }
  EXPECT_NEAR(last, 1, 1e-3);
  animator->setFloat("Speed", 1, 0.1f, 1.0f / 60);
  animator->setFloat("Speed", -1, 0, 1.0f / 60);
  EXPECT_FLOAT_EQ(animator->getFloat("Speed"), -1) << "no damp time sets it at once";
}

TEST_F(AnimatorTest, IKPassCallsReceiversEachFrameWhileEnabled) {
  frames(3);
  EXPECT_EQ(rider->layers, (std::vector<int>{0, 0, 0}));
  EXPECT_FLOAT_EQ(animator->getIKPositionWeight(AvatarIKGoal::RightHand), 1);
  EXPECT_FLOAT_EQ(animator->getIKRotationWeight(AvatarIKGoal::RightHand), 1) << "weights clamp to 1";
  EXPECT_EQ(animator->getIKPosition(AvatarIKGoal::RightHand), vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftFoot), 0);

  // Either switch alone, the component's enabled flag or ikPass, must stop the calls, so the total
  // stays at 3.
  animator->setEnabled(false);
  frames(2);
  EXPECT_EQ(rider->layers.size(), 3u);
  animator->setEnabled(true);
  animator->ikPass = false;
  frames(2);
  EXPECT_EQ(rider->layers.size(), 3u);

  animator->ikPass = true;
  rider->explode = true;
  frames(2);
  EXPECT_EQ(rider->layers.size(), 5u) << "a throwing receiver is logged and called again next frame";
  // Two frames throw, but the failure is logged once.
  EXPECT_EQ(logs.count("onAnimatorIK"), 1);
}

}  // namespace
