/*
 * Poses small figures and reads their bones back, from clip sampling up to inverse kinematics,
 * then checks what the anim parsers say about bad data. Most tests build a figure with the
 * fixture's helper, start a clip or set a goal, run frames() and compare bone transforms with
 * angles or points worked out by hand. A frame counts as 1/60 s of game time, so frames(15) is a
 * quarter of a second. Clips and goals only reach the bones when a frame runs, so a check has to
 * come after frames(). The last test switches the library's root from the tiny test set to the
 * game's own content.
 */
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/pose.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/platform/anim/anim_fixture.h"

using namespace platform;
using anim_test::AnimTest;

namespace {

// A bone's turn about X from rest, in degrees (-180, 180].
float pitch(Transform* t) {
  // A reading of 340 becomes -20, so the checks can compare with signed angles such as -20 and
  // -45.
  float x = math::eulerAngles(t->localRotation()).x;
  return x > 180 ? x - 360 : x;
}

class FigureTest : public AnimTest {
 protected:
  // A figure named Rig at `position`, with an Animation over the tiny set (nothing playing).
  Figure* figure(vec3 position = vec3(0), vec3 euler = vec3(0)) {
    // The rig name has to be set before awake(), which is called by hand here so that the bones
    // can be read without running a frame. The Animation is told not to start by itself, so each
    // test decides what plays. The animation member points at the component of the latest figure
    // built.
    GameObject* go = GameObject::create("Rig");
    go->transform().setLocalPosition(position);
    go->transform().setLocalEulerAngles(euler);
    auto* f = go->addComponent<Figure>();
    f->rig = "tiny";
    animation = go->addComponent<Animation>();
    animation->playAutomatically = false;
    animation->clipSet = "tiny";
    f->awake();
    return f;
  }
  Animation* animation = nullptr;
};

TEST_F(FigureTest, RigBuildsBonesWithLimbsAndPaint) {
  Figure* f = figure();
  ASSERT_NE(f->rigDef(), nullptr);
  Transform* hand = f->bone("Hand");
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->parent(), f->bone("Forearm"));
  // The figure stands unturned at the origin, so the hand's world position is simply the sum of
  // the rest offsets from the hips down the chain.
  EXPECT_NEAR(glm::distance(hand->position(), vec3(0.5f, 0, 0)), 0, 1e-5f) << "rest: 1 + 0.5 + 0.5 - 1 - 1 high";
  // Child 0 is taken to be the limb's object, so this depends on the limb coming first among the
  // children of Hips.
  auto* limb = f->bone("Hips")->child(0)->gameObject().getComponent<MeshRenderer>();
  ASSERT_NE(limb, nullptr);
  EXPECT_EQ(limb->mesh, PrimitiveMesh::Box);
  EXPECT_FLOAT_EQ(limb->drawColour().b, 0.8f);

  // A template override repaints the part; a copy of a built figure keeps one set of bones.
  auto objects = scene_file::buildFromString(R"(
- name: Painted
  components: [{type: Figure, rig: tiny, paint: [{part: cloth, colour: [1, 0, 0]}]}]
)");
  // Nobody calls awake() here, unlike in figure(): the bones can be read as soon as the loader
  // returns.
  auto* painted = objects[0]->getComponent<Figure>();
  EXPECT_FLOAT_EQ(painted->bone("Hips")->child(0)->gameObject().getComponent<MeshRenderer>()->drawColour().r, 1);
  GameObject* copy = instantiate(*objects[0]);
  // A copy that also built its own bones would show a second child here. The next check guards
  // against the opposite mistake, a copy whose Hand still points into the original.
  EXPECT_EQ(copy->transform().childCount(), 1) << "the copy adopts the copied bones";
  EXPECT_NE(copy->getComponent<Figure>()->bone("Hand"), painted->bone("Hand"));
}

TEST_F(FigureTest, ClipKeysInterpolateAndLoopAround) {
  const anim::ClipSet* set = anim::AnimLibrary::clipSet("tiny");
  ASSERT_NE(set, nullptr);
  const anim::ClipDef* swing = set->find("swing");
  const anim::ClipDef* quat45 = set->find("quat");
  const anim::ClipDef* shot = set->find("shot");
  int leg = set->rig->boneIndex("Leg"), hips = set->rig->boneIndex("Hips");
  // Gives the size of the turn from no rotation, without its axis or sign. A clip with no track
  // for the bone gives -1, which matches none of the expected angles.
  auto keyAngle = [&](const anim::ClipDef* c, int bone, float t) {
    for (auto& track : c->tracks)
      if (track.bone == bone)
        return glm::degrees(glm::angle(anim::sampleRotation(track.rotation, t, c->length, c->loops())));
    return -1.0f;
  };
  // The swing turns 90° in its first half second and comes back in the second: 0.25 s is half way
  // out, 45°, and 0.75 s is half way back, 45° again. The quat clip stays at 45° at both times.
  struct Case {
    const anim::ClipDef* clip;
    float time, degrees;
  } cases[] = {
      {swing, 0, 0},     {swing, 0.25f, 45}, {swing, 0.5f, 90},
      {swing, 0.75f, 45},  // a loop runs from its last key back to its first
      {quat45, 0, 45},   {quat45, 0.9f, 45},
  };
  for (const Case& c : cases) EXPECT_NEAR(keyAngle(c.clip, leg, c.time), c.degrees, 0.01f) << c.clip->name << " at " << c.time;
  // Positions have a sampler of their own, so they are checked apart from rotations, here 0.125 s
  // into a half-second clip that does not loop.
  for (auto& track : shot->tracks) {
    if (track.bone != hips) continue;
    EXPECT_NEAR(anim::samplePosition(track.position, 0.125f, 0.5f, false).y, -0.125f, 1e-5f);
  }

  // Played on the clock (started between frames, it runs from the next one).
  Figure* f = figure();
  // Fifteen frames are 0.25 s and give 45°; fifteen more reach the key at 0.5 s, 90°. These are
  // the values sampled directly above, now coming through the whole system.
  animation->play("swing");
  frames(15);
  EXPECT_NEAR(pitch(f->bone("Leg")), 45, 0.01f);
  frames(15);
  EXPECT_NEAR(pitch(f->bone("Leg")), 90, 0.01f);
  // With game time stopped, ten more frames must change nothing. On real time they would be a
  // sixth of a second, and the leg, returning at 180° a second, would read 60°.
  Time::setTimeScale(0);
  frames(10);
  EXPECT_NEAR(pitch(f->bone("Leg")), 90, 0.01f) << "poses follow game time";
}

TEST_F(FigureTest, CrossFadeBlendsPosesOverItsTime) {
  Figure* f = figure();
  animation->play("idle");
  frames(5);
  EXPECT_NEAR(pitch(f->bone("Leg")), 0, 1e-3f);
  // The fade lasts 30 frames. After 15 the leg is half way between 0° in idle and -20° in walk, so
  // -10°; after 30 only walk counts, and idle must have stopped rather than run on without weight.
  animation->crossFade("walk", 0.5f);
  frames(15);
  EXPECT_NEAR(pitch(f->bone("Leg")), -10, 0.05f) << "half way: half of each";
  frames(15);
  EXPECT_NEAR(pitch(f->bone("Leg")), -20, 1e-3f);
  EXPECT_FALSE(animation->isPlaying("idle"));
  // A clip that keys only the arm leaves the leg to the others.
  animation->blend("shot", 1, 0);
  frames(2);
  // The leg still has to read -20°: any other angle would mean that the weight of shot had leaked
  // into a bone it does not key.
  EXPECT_NEAR(pitch(f->bone("Leg")), -20, 1e-3f);
  EXPECT_NEAR(pitch(f->bone("Arm")), -45, 1e-3f);
}

TEST_F(FigureTest, RootMotionMovesTheFigureAlongItsFacing) {
  // A yaw of 90° turns the figure's forward, +Z, to the world's +X. The slide's 2 m therefore take
  // it from x = 1 to x = 3; applied along world axes they would end at (1, 0, 2).
  Figure* f = figure(vec3(1, 0, 0), vec3(0, 90, 0));
  f->applyRootMotion = true;
  animation->play("slide");
  frames(60);  // one second of play
  EXPECT_NEAR(glm::distance(f->transform().position(), vec3(3, 0, 0)), 0, 1e-3f) << "2 m along +X, which it faces";
}

// The right hand reaches a point within reach (in the world, with the figure turned and moved),
// and a point out of reach straightens the arm towards it.
TEST_F(FigureTest, TwoBoneIKReachesAndStretches) {
  Figure* f = figure(vec3(10, 0, 5), vec3(0, 90, 0));
  // The Animator gets no graph: it only carries the goals. It is enabled by hand before they are
  // set.
  auto* animator = f->gameObject().addComponent<Animator>();
  animator->onEnable();
  Transform* arm = f->bone("Arm");
  vec3 shoulder = arm->position();
  // This offset is about 1.63 m long, the root of 0.64 + 0.81 + 1.21, so the 2 m arm has to bend
  // to meet it.
  vec3 reachable = shoulder + vec3(0.8f, -0.9f, 1.1f);
  animator->setIKPosition(AvatarIKGoal::RightHand, reachable);
  animator->setIKPositionWeight(AvatarIKGoal::RightHand, 1);
  frames(1);
  EXPECT_NEAR(glm::distance(f->bone("Hand")->position(), reachable), 0, 1e-3f);
  EXPECT_NEAR(glm::distance(f->bone("Forearm")->position(), shoulder), 1, 1e-4f) << "bones keep their lengths";

  // Half the weight: half way from the animated hand to the goal.
  vec3 rest = shoulder + f->transform().rotation() * vec3(0, -2, 0);
  // No clip is playing, so the animated hand is at rest, 2 m straight below the shoulder. The
  // blend must start from there each frame; starting from the last solved pose would leave the
  // hand at the goal whatever the weight.
  animator->setIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
  frames(1);
  EXPECT_NEAR(glm::distance(f->bone("Hand")->position(), glm::mix(rest, reachable, 0.5f)), 0, 1e-3f);

  vec3 far = shoulder + vec3(0, 3, 4);  // 5 m away, the arm is 2 m long
  animator->setIKPositionWeight(AvatarIKGoal::RightHand, 1);
  animator->setIKPosition(AvatarIKGoal::RightHand, far);
  quat grip = math::euler(30, 40, 0);
  animator->setIKRotation(AvatarIKGoal::RightHand, grip);
  animator->setIKRotationWeight(AvatarIKGoal::RightHand, 1);
  frames(1);
  // The direction is (0, 0.6, 0.8), so the elbow belongs 1 m along it and the hand 2 m along it,
  // at shoulder + (0, 1.2, 1.6), well short of the goal.
  vec3 dir = glm::normalize(far - shoulder);
  EXPECT_NEAR(glm::distance(f->bone("Forearm")->position(), shoulder + dir * 1.0f), 0, 1e-3f) << "straight at the target";
  EXPECT_NEAR(glm::distance(f->bone("Hand")->position(), shoulder + dir * 2.0f), 0, 1e-3f);
  // Both rotations are in world space. As the figure is yawed by 90°, a grip taken relative to the
  // figure would miss by far more than the tolerance.
  EXPECT_LT(math::angle(f->bone("Hand")->rotation(), grip), 0.05f) << "the hand takes the goal's rotation";

  // Position and rotation have separate weights, so both must go to zero before the animation has
  // the hand to itself.
  animator->setIKPositionWeight(AvatarIKGoal::RightHand, 0);
  animator->setIKRotationWeight(AvatarIKGoal::RightHand, 0);
  animation->play("idle");
  frames(2);
  EXPECT_NEAR(glm::distance(f->bone("Hand")->position(), rest), 0, 1e-3f) << "no weight, the animation's pose";
}

TEST_F(FigureTest, LookAtTurnsTheHeadByItsWeight) {
  Figure* f = figure();
  auto* animator = f->gameObject().addComponent<Animator>();
  animator->onEnable();
  animation->play("idle");
  vec3 head = f->bone("Head")->position();
  animator->setLookAtPosition(head + vec3(1, 0, 0));  // 90° to the right
  // The limit applies before the weight: the 90° turn is cut to 80°, and half of that is 40°.
  // Weighting first would give 45°.
  struct Case {
    float weight, degrees;
  } cases[] = {{0, 0}, {0.5f, 40}, {1, 80}};  // the rig allows 80° at most
  for (const Case& c : cases) {
    animator->setLookAtWeight(c.weight);
    frames(1);
    // Measures yaw from +Z towards +X, so a turn to the figure's right counts as positive.
    vec3 forward = f->bone("Head")->forward();
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), c.degrees, 0.05f) << "weight " << c.weight;
  }
}

TEST_F(FigureTest, BadDataIsReportedWithFileLineAndField) {
  // Each helper returns a function that parses later, so the error is thrown inside the loop's try
  // block and not while the table is built. Keeping the bare pointer is fine because the texts are
  // string literals, which outlive the test.
  auto rig = [](const char* yaml) { return [yaml] { anim::parseRig(yaml, "bad.rig.yaml", "bad"); }; };
  auto clip = [](const char* yaml) {
    return [yaml] {
      anim::parseClip(yaml, "bad.clip.yaml", "bad", [](const std::string&) { return anim::AnimLibrary::rig("tiny"); });
    };
  };
  auto graph = [](const char* yaml) {
    return [yaml] { anim::parseGraph(yaml, "bad.graph.yaml", "bad", [](const std::string& s) { return anim::AnimLibrary::clipSet(s); }); };
  };
  struct Case {
    std::function<void()> load;
    std::string expected;  // file:line:column: field: message start
  } cases[] = {
      {rig("bones:\n  - {name: Hips}\n  - {name: Leg, parent: Hipz}\n"), "bad.rig.yaml:3:25: rig bad, bones[1].parent: no bone 'Hipz'"},
      {rig("bones:\n  - name: Hips\n    limbs: [{mesh: Cube}]\n"), "bad.rig.yaml:3:20: rig bad, bones[0].limbs[0].mesh: expected one of Box"},
      {rig("bones:\n  - {name: Hips, positon: [0, 1, 0]}\n"), "bad.rig.yaml:2:18: rig bad, bones[0].positon: unknown field"},
      {clip("rig: tiny\nbones:\n  Leg: [{t: 0, rot: [1, 2]}]\n"), "bad.clip.yaml:3:21: clip bad, bones.Leg[0].rot: expected Euler degrees"},
      {clip("rig: tiny\nlength: 1\nbones:\n  Tail: [{t: 0, rot: [1, 2, 3]}]\n"), "bad.clip.yaml:4:3: clip bad, bones.Tail: no bone named 'Tail'"},
      {clip("rig: tiny\nlength: 1\nbones:\n  Leg: [{t: 0.5, rot: [0, 0, 0]}, {t: 0.2, rot: [0, 0, 0]}]\n"),
       "bad.clip.yaml:4:39: clip bad, bones.Leg[1].t: keys must come in time order"},
      {graph("clips: tiny\nlayers:\n  - name: Base\n    states: [{name: A, clip: nope}]\n"),
       "bad.graph.yaml:4:30: graph bad, layer Base, states[0].clip: no clip 'nope'"},
      {graph("clips: tiny\nparameters: [{name: speed}]\nlayers:\n  - name: Base\n    states: [{name: A}]\n"
             "    transitions: [{from: A, to: A, when: speeed}]\n"),
       "bad.graph.yaml:6:42: graph bad, layer Base, transitions[0].when: no parameter 'speeed'"},
      {graph("clips: tiny\nparameters: [{name: speed}]\nlayers:\n  - name: Base\n    states: [{name: A}]\n"
             "    transitions: [{from: A, to: B, when: \"speed > 1\"}]\n"),
       "bad.graph.yaml:6:33: graph bad, layer Base, transitions[0].to: no state named 'B'"},
      {graph("clips: tiny\nparameters: [{name: on, kind: Bool}]\nlayers:\n  - name: Base\n    states: [{name: A}]\n"
             "    transitions: [{from: A, to: A, when: \"on > 1\"}]\n"),
       "bad.graph.yaml:6:42: graph bad, layer Base, transitions[0].when: 'on' is a bool or trigger"},
  };
  for (const Case& c : cases) {
    // A loader that returns normally is a failure too. Only the start of the message is compared,
    // so what follows, such as the list of allowed names, may change freely.
    try {
      c.load();
      ADD_FAILURE() << "no error for " << c.expected;
    } catch (const anim::AnimDataError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.expected)) << e.what() << "\n  expected " << c.expected;
    }
  }

  // In the game: the figure with a broken rig says so once and the frame goes on.
  anim_test::writeFile(dir / "broken.rig.yaml", "bones:\n  - {name: Hips, rotation: sideways}\n");
  GameObject* go = GameObject::create("Broken");
  auto* f = go->addComponent<Figure>();
  f->rig = "broken";
  f->awake();
  f->onEnable();
  // Several frames run so that a message repeated each frame would be counted more than once.
  frames(3);
  EXPECT_EQ(f->rigDef(), nullptr);
  EXPECT_EQ(logs.count("broken.rig.yaml:2:28: rig broken, bones[0].rotation: expected Euler degrees"), 1) << ::testing::PrintToString(logs.lines());
  EXPECT_EQ(logs.count("Broken has no body"), 1);
  EXPECT_EQ(logs.count("rig '../secrets' did not load"), 0);
  EXPECT_EQ(anim::AnimLibrary::rig("../secrets"), nullptr) << "names stay inside the anims folder";
}

// The shipped rigs, clips and graphs load without a problem.
TEST_F(FigureTest, ShippedAnimsAreSound) {
  // check() is given the folder itself and returns a list, so one run reports every problem it
  // found. The lookups by name further down go through the library's root, which has to be moved
  // first.
  auto problems = anim::AnimLibrary::check(std::string(PRECINCT_CONTENT_DIR) + "/anims");
  for (auto& p : problems) ADD_FAILURE() << p.what();
  anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
  for (const char* g : {"humanoid", "zombie", "big_cat"}) EXPECT_NE(anim::AnimLibrary::graph(g), nullptr) << g;
  const anim::ClipSet* humans = anim::AnimLibrary::clipSet("humanoid");
  ASSERT_NE(humans, nullptr);
  // Names are listed as they are spelt in the set, capitals included. EXPECT keeps the loop going,
  // so each missing clip is named in the same run.
  for (const char* c : {"Idle01", "Walk", "run", "crouch_walk", "jump", "fall", "aim", "fire", "reload", "melee", "hit", "death",
                        "death_backwards", "sit", "ride", "flee", "cower", "zombie_shamble", "zombie_attack"})
    EXPECT_NE(humans->find(c), nullptr) << c;
  const anim::ClipSet* cat = anim::AnimLibrary::clipSet("big_cat");
  ASSERT_NE(cat, nullptr);
  for (const char* c : {"Idle01", "Walk", "run", "jump", "roar", "attack"}) EXPECT_NE(cat->find(c), nullptr) << c;
}

}  // namespace
