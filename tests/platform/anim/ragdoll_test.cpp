// The humanoid going limp: pose and velocity kept at the switch, a fall that ends on the ground
// with every limb above it and every joint holding, a hit's impulse, and the frozen dead body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/anim/anim_data.h"
#include "platform/anim/animation_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/figure.h"
#include "platform/anim/module.h"
#include "platform/anim/ragdoll.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/module.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

struct BonePose {
  vec3 position;
  quat rotation;
};

class RagdollTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    anim::registerModule();
    physics::registerModule();
    Physics::resetSettings();
    AnimationSystem::reset();
    PhysicsSystem::interpolate = false;
    engine->addSystem(&physicsSystem, PhysicsSystem::kOrder);
    engine->addSystem(&animSystem, AnimationSystem::kOrder);
    anim::AnimLibrary::setRoot(std::string(PRECINCT_CONTENT_DIR) + "/anims");
  }
  void TearDown() override {
    EngineTest::TearDown();
    PhysicsWorld::shutDown();
    anim::AnimLibrary::clear();
  }

  // A ground whose top is at y = 0: a thick box, or a thin mesh plane a fast limb could skip.
  void ground(bool thinPlane = false) {
    GameObject* g = GameObject::create("Ground");
    if (thinPlane) {
      g->transform().setLocalScale(vec3(5, 1, 5));
      g->addComponent<MeshCollider>();
    } else {
      g->transform().setPosition({0, -0.5f, 0});
      g->addComponent<BoxCollider>()->size = vec3(60, 1, 60);
    }
  }

  // A humanoid on the characters' layer with the shipped graph and a ragdoll.
  GameObject* person(vec3 position, float yaw = 0, const std::string& extra = "") {
    auto objects = scene_file::buildFromString("name: Person\nlayer: 13\nposition: [" + std::to_string(position.x) + ", " +
                                               std::to_string(position.y) + ", " + std::to_string(position.z) +
                                               "]\nrotation: [0, " + std::to_string(yaw) +
                                               ", 0]\ncomponents:\n- {type: Figure, rig: humanoid}\n"
                                               "- {type: Animator, graph: humanoid}\n- {type: Ragdoll" +
                                               extra + "}\n");
    figure = objects[0]->getComponent<Figure>();
    ragdoll = objects[0]->getComponent<Ragdoll>();
    animator = objects[0]->getComponent<Animator>();
    return objects[0];
  }

  std::vector<BonePose> pose() const {
    std::vector<BonePose> out;
    for (std::size_t b = 0; b < figure->rigDef()->bones.size(); ++b) {
      Transform* t = figure->bone(static_cast<int>(b));
      out.push_back({t->position(), t->rotation()});
    }
    return out;
  }
  static float angleBetween(const quat& a, const quat& b) {
    return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
  }
  void expectSamePose(const std::vector<BonePose>& a, const std::vector<BonePose>& b, float metres, float degrees) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_LT(glm::distance(a[i].position, b[i].position), metres) << figure->rigDef()->bones[i].name;
      EXPECT_LT(angleBetween(a[i].rotation, b[i].rotation), degrees) << figure->rigDef()->bones[i].name;
    }
  }
  // The lowest point of any of the figure's colliders.
  float lowestPoint() const {
    float low = 1e9f;
    for (Collider* c : figure->gameObject().getComponentsInChildren<Collider>()) {
      vec3 below = c->transform().position() - vec3(0, 1000, 0);
      low = std::min(low, c->closestPoint(below).y);
    }
    return low;
  }
  // Each part's pivot as its parent part sees it, to check the joints hold.
  struct Pivot {
    Transform* child;
    Transform* parent;
    vec3 local;
  };
  std::vector<Pivot> pivots() const {
    std::vector<Pivot> out;
    const anim::RigDef* rig = figure->rigDef();
    for (const RagdollPart& p : Ragdoll::humanoidParts()) {
      if (p.joint == RagdollJoint::None) continue;
      Transform* child = figure->bone(p.bone);
      int b = rig->bones[static_cast<std::size_t>(rig->boneIndex(p.bone))].parent;
      // The nearest part above: Chest's parent bone Spine rides with Hips, Head's Neck with Chest.
      while (b >= 0 && !ragdoll->body(rig->bones[static_cast<std::size_t>(b)].name)) b = rig->bones[static_cast<std::size_t>(b)].parent;
      Transform* parent = figure->bone(b);
      out.push_back({child, parent, glm::inverse(parent->rotation()) * (child->position() - parent->position())});
    }
    return out;
  }
  static float worstPivotGap(const std::vector<Pivot>& ps) {
    float worst = 0;
    for (const Pivot& p : ps)
      worst = std::max(worst, glm::distance(p.parent->position() + p.parent->rotation() * p.local, p.child->position()));
    return worst;
  }
  float speedOfParts() const {
    float fastest = 0;
    for (const Ref<Rigidbody>& b : ragdoll->bodies()) fastest = std::max(fastest, glm::length(b->velocity()));
    return fastest;
  }
  // A bone's turn about its own X axis from rest, degrees (the hinge joints' measure).
  float bend(const char* bone) const {
    const anim::RigDef* rig = figure->rigDef();
    int b = rig->boneIndex(bone);
    Transform* parent = figure->bone(rig->bones[static_cast<std::size_t>(b)].parent);
    quat local = glm::inverse(parent->rotation()) * figure->bone(b)->rotation();
    quat d = glm::inverse(rig->bones[static_cast<std::size_t>(b)].rotation) * local;
    if (d.w < 0) d = -d;
    return glm::degrees(2 * std::atan2(d.x, d.w));
  }

  PhysicsSystem physicsSystem;
  AnimationSystem animSystem;
  Figure* figure = nullptr;
  Ragdoll* ragdoll = nullptr;
  Animator* animator = nullptr;
};

TEST_F(RagdollTest, BuildsKinematicPartsOnTheCharactersLayer) {
  ground();
  person({0, 0, 0});
  frames(2);
  ASSERT_EQ(ragdoll->bodies().size(), Ragdoll::humanoidParts().size());
  for (const Ref<Rigidbody>& b : ragdoll->bodies()) {
    EXPECT_TRUE(b->isKinematic()) << b->gameObject().name();
    EXPECT_EQ(b->gameObject().layer(), 13);
    EXPECT_FALSE(b->gameObject().getComponentsInChildren<Collider>().empty()) << b->gameObject().name();
  }
  // A shot at the head finds the head's body; the forearm's collider carries the hand.
  EXPECT_EQ(ragdoll->nearestBody(figure->bone("Head")->position() + vec3(0, 0.12f, 0.3f)), ragdoll->body("Head"));
  RaycastHit hit;
  vec3 hand = figure->bone("Hand_R")->position() + vec3(0, -0.05f, 0);
  ASSERT_TRUE(Physics::raycast(hand + vec3(0, 0, 2), vec3(0, 0, -1), hit, 5, 1u << 13));
  EXPECT_EQ(hit.rigidbody, ragdoll->body("LowerArm_R"));
  // Alive, the clips still pose it.
  EXPECT_TRUE(animator->enabled());
  EXPECT_FALSE(ragdoll->isActive());
}

TEST_F(RagdollTest, KeepsThePoseAndTheRunsVelocityAtTheSwitch) {
  ground();
  // Running along +X (turned 90°), moved by the run's root motion.
  person({0, 0, 0}, 90, ", mass: 75");
  figure->applyRootMotion = true;
  animator->setFloat("speed", 4.2f);
  frames(45);
  float startX = figure->bone("Hips")->position().x;
  ASSERT_GT(startX, 1.5f) << "the run moves the figure";
  auto before = pose();
  ragdoll->activate();
  EXPECT_FALSE(animator->enabled());
  EXPECT_TRUE(ragdoll->isActive());
  expectSamePose(before, pose(), 1e-5f, 0.01f);
  Rigidbody* hips = ragdoll->body("Hips");
  EXPECT_GT(hips->velocity().x, 2.5f) << "the hips go on at the run's speed";
  EXPECT_LT(std::abs(hips->velocity().z), 1.5f);
  // One frame on, it is the same figure a step further along (no part jumped).
  auto pivotsNow = pivots();
  frames(1);
  EXPECT_LT(worstPivotGap(pivotsNow), 0.02f);
  float moved = figure->bone("Hips")->position().x - before[0].position.x;
  EXPECT_GT(moved, 0.02f);
  // Limbs swing on at their own speeds, but none jumps.
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_LT(glm::distance(pose()[i].position, before[i].position), 0.15f) << figure->rigDef()->bones[i].name;
  // And it tumbles on the way it ran.
  frames(60);
  EXPECT_GT(figure->bone("Hips")->position().x, startX + 1.0f);
}

// Falls from standing, shoved, and from roofs onto a thick box and onto a thin mesh plane: a limb
// touches the ground in the step it arrives instead of sinking a step's travel into it (22 cm
// after 6 m), at most a few centimetres for a moment where a hand slaps down turning; nothing
// passes through, the body comes to rest on the surface, the joints hold, and knees and elbows
// bend only their own way.
TEST_F(RagdollTest, FallsOntoTheGroundWithoutLimbsBelowIt) {
  struct Case {
    float height;
    bool thinPlane;
    float push;
    float dip;  // the deepest a limb may go at the impact
  } cases[] = {{0, false, 0, 0.025f}, {0, false, 150, 0.025f}, {3, false, 80, 0.06f}, {6, false, 0, 0.08f}, {6, true, 0, 0.08f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height) + (c.thinPlane ? " on a plane" : " on a box") + ", push " + std::to_string(c.push));
    TearDown();
    SetUp();
    ground(c.thinPlane);
    person({0, c.height, 0});
    frames(3);
    ragdoll->activate(vec3(0, 0, -c.push), figure->bone("Chest")->position());
    auto holds = pivots();
    float lowest = 1e9f, worstGap = 0;
    for (int f = 0; f < 300; ++f) {
      frames(1);
      lowest = std::min(lowest, lowestPoint());
      worstGap = std::max(worstGap, worstPivotGap(holds));
    }
    EXPECT_GT(lowest, -c.dip) << "deepest dip at the impact";
    EXPECT_GT(lowestPoint(), -0.01f) << "at rest";
    EXPECT_LT(worstGap, 0.12f);
    EXPECT_GT(figure->bone("Hips")->position().y, 0.0f) << "not through the ground";
    EXPECT_LT(figure->bone("Hips")->position().y, 0.35f) << "lying down";
    EXPECT_LT(speedOfParts(), 1.0f) << "lying still";
    for (const char* knee : {"LowerLeg_L", "LowerLeg_R"}) {
      EXPECT_GT(bend(knee), -8) << knee;
      EXPECT_LT(bend(knee), 148) << knee;
    }
    for (const char* elbow : {"LowerArm_L", "LowerArm_R"}) {
      EXPECT_LT(bend(elbow), 8) << elbow;
      EXPECT_GT(bend(elbow), -148) << elbow;
    }
  }
}

TEST_F(RagdollTest, AHitSendsItTheHitsWay) {
  for (float dir : {1.0f, -1.0f}) {
    TearDown();
    SetUp();
    ground();
    person({0, 0, 0});
    frames(3);
    vec3 chest = figure->bone("Chest")->position();
    ragdoll->activate(vec3(dir * 120, 0, 0), chest);
    frames(2);
    EXPECT_GT(ragdoll->body("Chest")->velocity().x * dir, 1.0f) << "the part hit moves at once";
    frames(60);
    EXPECT_GT(figure->bone("Hips")->position().x * dir, 0.3f) << dir;
    EXPECT_LT(std::abs(figure->bone("Hips")->position().z), 0.5f) << dir;
  }
}

TEST_F(RagdollTest, FrozenIntoADeadBodyItStopsAndKeepsThePose) {
  ground();
  person({0, 2, 0}, 0, ", freezeWhenSettled: true, settleTime: 0.5");
  frames(3);
  ragdoll->activate();
  // Frozen in mid-fall by code: it stays there.
  frames(10);
  ragdoll->freeze();
  EXPECT_TRUE(ragdoll->isFrozen());
  auto midAir = pose();
  ragdoll->body("Chest")->addForce(vec3(500, 0, 0), ForceMode::Impulse);
  frames(60);
  expectSamePose(midAir, pose(), 1e-4f, 0.1f);
  EXPECT_GT(figure->bone("Hips")->position().y, 1.0f);
  for (const Ref<Rigidbody>& b : ragdoll->bodies()) EXPECT_TRUE(b->isKinematic());
  EXPECT_TRUE(figure->gameObject().getComponentsInChildren<Joint>().empty());

  // Left alone, it freezes by itself once it has lain still for settleTime.
  TearDown();
  SetUp();
  ground();
  person({0, 0.5f, 0}, 0, ", freezeWhenSettled: true, settleTime: 0.5");
  frames(3);
  ragdoll->activate();
  int f = 0;
  while (!ragdoll->isFrozen() && f < 600) {
    frames(1);
    ++f;
  }
  ASSERT_TRUE(ragdoll->isFrozen()) << "never settled";
  auto lying = pose();
  frames(120);
  expectSamePose(lying, pose(), 1e-4f, 0.1f);
  EXPECT_LT(figure->bone("Hips")->position().y, 0.35f);
}

TEST_F(RagdollTest, StartsLimpFromSceneDataAndReportsBadParts) {
  ground();
  auto objects = scene_file::buildFromString(R"(
name: Body
position: [0, 1, 0]
components:
- {type: Figure, rig: humanoid}
- type: Ragdoll
  startActive: true
  mass: 60
  parts:
  - {bone: Hips, joint: None}
  - {bone: Chest, joint: ConeTwist, axis: [0, 1, 0], swing: 20, twist: 10}
  - {bone: Tail, joint: Hinge}
)");
  auto* r = objects[0]->getComponent<Ragdoll>();
  frames(1);
  EXPECT_TRUE(logs.contains("part 'Tail' is not a bone of rig humanoid")) << "the bad part is named";
  ASSERT_TRUE(r->isActive());
  ASSERT_NE(r->body("Chest"), nullptr);
  EXPECT_EQ(r->body("Head"), nullptr);
  EXPECT_NEAR(r->body("Hips")->mass + r->body("Chest")->mass, 60, 0.01f);
  // Without leg parts the legs ride rigidly with the hips: it drops a metre onto its feet.
  frames(120);
  EXPECT_NEAR(objects[0]->getComponent<Figure>()->bone("Hips")->position().y, 0.92f, 0.1f) << "it fell";
}

}  // namespace
