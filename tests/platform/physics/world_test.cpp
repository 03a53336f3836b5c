/*
 * Checks the simulated world from the outside: tests build a few objects, run a known number of
 * 0.02 s steps and compare transforms, velocities and query results with values worked out by
 * hand. Most of the expected numbers follow from gravity of 9.81, a ground top at y = 0 and the
 * default ball of radius 0.5 and mass 1. Other tests cover what surrounds the steps: drawn poses
 * between them, scene loads that replace the world, triangles collected from static colliders, and
 * settings or colliders read from files.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/physics/cone_twist_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/static_geometry.h"
#include "platform/scene_file/scene_loader.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;
using precinct_test::PhysicsTest;

namespace {

class WorldTest : public PhysicsTest {};

TEST_F(WorldTest, ADynamicBodyFallsAndRestsOnTheGroundWritingItsTransform) {
  ground();
  GameObject* b = ball("Ball", {0, 3, 0});
  // Ten steps are 0.2 s, enough to fall about 0.2 m and still be well above the ground.
  steps(10);
  float early = b->transform().position().y;
  EXPECT_LT(early, 3.0f) << "the step writes the Transform";
  steps(150);
  // At rest the centre is one radius, 0.5 m, above the ground's top.
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(b->getComponent<Rigidbody>()->velocity().y, 0, 0.05f);
}

TEST_F(WorldTest, OneStepIsExactlyOneFixedDeltaOfFreeFall) {
  GameObject* b = ball("Ball", {0, 10, 0});
  b->getComponent<Rigidbody>()->angularDrag = 0;
  steps(1);
  // Bullet integrates velocity first: after one step v = g dt and y = y0 + g dt².
  EXPECT_NEAR(b->getComponent<Rigidbody>()->velocity().y, -9.81f * 0.02f, 1e-4f);
  // One step drops the ball 0.003924 m, to 9.996076. The continuous formula, half of g dt², would
  // give half that drop, and the tolerance is tight enough to tell the two apart.
  EXPECT_NEAR(b->transform().position().y, 10 - 9.81f * 0.02f * 0.02f, 1e-5f);
}

TEST_F(WorldTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
  ground();
  GameObject* pusher = box("Pusher", {-2, 0.5f, 0}, vec3(1));
  auto* rb = pusher->addComponent<Rigidbody>();
  rb->setKinematic(true);
  GameObject* b = box("Crate", {0, 0.5f, 0}, vec3(1));
  b->addComponent<Rigidbody>();
  steps(5);
  for (int i = 0; i < 50; ++i) {
    // Fifty moves of 0.04 m carry the pusher 2 m, from x = -2 to 0. Its right face then stands at
    // 0.5, so a crate 1 m wide must have its centre near 1 or beyond. One move per step makes the
    // speed 0.04 / 0.02 = 2 m/s.
    pusher->transform().setPosition(pusher->transform().position() + vec3(0.04f, 0, 0));
    steps(1);
  }
  EXPECT_NEAR(pusher->transform().position().x, 0, 1e-4f) << "nothing moves a kinematic body";
  EXPECT_GT(b->transform().position().x, 0.5f) << "the crate was pushed along";
  EXPECT_NEAR(rb->velocity().x, 0.04f / 0.02f, 0.05f) << "a kinematic body's speed is its Transform's";
}

TEST_F(WorldTest, ARigidbodyAddedAtRunTimeTurnsAStaticColliderIntoABody) {
  GameObject* wreck = box("Wreck", {0, 5, 0}, vec3(1));
  steps(5);
  // Without a Rigidbody the box hangs in the air: five steps leave its height unchanged.
  EXPECT_FLOAT_EQ(wreck->transform().position().y, 5);
  wreck->addComponent<Rigidbody>()->mass = 500;
  steps(10);
  EXPECT_LT(wreck->transform().position().y, 5);
}

TEST_F(WorldTest, CompoundBodiesTakeChildCollidersAndObjectScale) {
  ground();
  GameObject* car = GameObject::create("Car");
  car->transform().setPosition({0, 3, 0});
  car->addComponent<Rigidbody>();
  GameObject* wheel = GameObject::create("Wheel", &car->transform());
  // The wheel's own scale enlarges its sphere to a radius of 1 m but not this offset, so the
  // wheel's centre comes to rest at y = 1 and the car's origin at y = 2.
  wheel->transform().setLocalPosition({0, -1, 0});
  wheel->transform().setLocalScale(vec3(2));
  wheel->addComponent<SphereCollider>()->radius = 0.5f;  // 1 m across at scale 2
  steps(200);
  // The scaled child sphere rests on the ground: the car's origin is 1 m above the wheel's centre.
  EXPECT_NEAR(car->transform().position().y, 2.0f, 0.05f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit));
  // The hit names the child that owns the collider, while its rigidbody is the one on the parent,
  // which moves the whole compound.
  EXPECT_EQ(hit.collider->gameObject().name(), "Wheel");
  EXPECT_EQ(hit.rigidbody, car->getComponent<Rigidbody>());
}

TEST_F(WorldTest, BodiesAtRestFallAsleepUnlessTheyMayNotAndWakeWhenPushed) {
  ground();
  GameObject* a = box("Turned", {0, 0.6f, 0}, vec3(1));
  a->transform().setRotation(math::euler({0, 37, 0}));
  auto* sleepy = a->addComponent<Rigidbody>();
  GameObject* b = box("Awake", {3, 0.6f, 0}, vec3(1));
  auto* awake = b->addComponent<Rigidbody>();
  // Both boxes settle alike, so this flag is what keeps the second one awake.
  awake->canSleep = false;
  steps(200);
  EXPECT_TRUE(sleepy->isSleeping());
  EXPECT_FALSE(awake->isSleeping());
  // A push must wake the body at once, before another step. At 5 m/s upwards, five steps lift it
  // about 0.44 m from its resting height of 0.5, well past the 0.7 checked below.
  sleepy->addForce({0, 5, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(sleepy->isSleeping());
  steps(5);
  EXPECT_GT(a->transform().position().y, 0.7f);
}

TEST_F(WorldTest, MassDragAndGravityChangedInCodeReachTheBody) {
  GameObject* b = ball("Ball", {0, 50, 0});
  auto* rb = b->getComponent<Rigidbody>();
  steps(10);
  rb->useGravity = false;
  // About -1.96 m/s after ten steps of gravity. This value is the baseline for both checks that
  // follow.
  float v = rb->velocity().y;
  steps(10);
  EXPECT_NEAR(rb->velocity().y, v, 0.05f) << "no gravity, no more speed";
  rb->drag = 4;
  steps(10);
  // Each step keeps 1 - 4 × 0.02 = 0.92 of the speed, and 0.92 to the tenth power is about 0.434,
  // so roughly -0.85 m/s is left.
  EXPECT_NEAR(rb->velocity().y, v * std::pow(1 - 4 * 0.02f, 10.0f), 0.05f) << "v × (1 − drag dt) each step";
  rb->mass = 10;
  rb->drag = 0;
  rb->setVelocity(vec3(0));
  // An impulse of 10 on 10 kg gives 1 m/s; the old mass of 1 would give 10. Drag is set to 0 first
  // so that it can't shave the result.
  rb->addForce({10, 0, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-3f) << "the new mass";
}

TEST_F(WorldTest, ConstraintsFreezeAxes) {
  GameObject* b = ball("Ball", {0, 5, 0});
  auto* rb = b->getComponent<Rigidbody>();
  // Gravity stays on, so only the constraint holds the height. The free x axis still moves, 1 m/s
  // for 0.2 s giving about 0.2 m.
  rb->setConstraints(FreezePositionY);
  rb->setVelocity({1, 0, 0});
  steps(10);
  EXPECT_NEAR(b->transform().position().y, 5, 1e-4f);
  EXPECT_GT(b->transform().position().x, 0.1f);
}

TEST_F(WorldTest, ForceModesChangeVelocityAsTheyShould) {
  // Force and Acceleration act over one step of 0.02 s, the other two at once; Force and Impulse
  // are divided by the mass of 2 kg. The expected speeds are therefore 0.1, 0.2, 5 and 10 m/s.
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step of a 2 kg body pushed with 10 along x
  } cases[] = {
      {ForceMode::Force, 10.0f / 2 * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const Case& c : cases) {
    GameObject* b = ball("Ball", {0, 0, 0}, 0.5f, 2);
    auto* rb = b->getComponent<Rigidbody>();
    rb->useGravity = false;
    rb->angularDrag = 0;
    steps(1);
    rb->addForce({10, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f) << static_cast<int>(c.mode);
    // The next ball starts at the same point, so this one is destroyed and a step run first. Left
    // in place, it would overlap the new ball and the contact would spoil the measured speed.
    destroy(b);
    steps(1);
  }
}

TEST_F(WorldTest, ExplosionForceFallsOffWithDistanceAndLiftsWithTheUpwardModifier) {
  struct Case {
    float distance, upwards;
    // The push fades linearly with the distance to the ball's nearest point, not to its centre. A
    // centre at 1.5 m is 1 m away at the surface: 10 × (1 - 1/5) × 0.02 = 0.16 m/s. At 3.5 m it is
    // 0.08, and at 6 m the surface is 5.5 m away, beyond the radius of 5. The lifted case doesn't
    // use this field.
    float speed;  // expected speed after one step
    bool lifted;
  } cases[] = {
      {1.5f, 0, 10 * (1 - 1.0f / 5) * 0.02f, false},  // nearest point 1 m away of radius 5
      {3.5f, 0, 10 * (1 - 3.0f / 5) * 0.02f, false},
      {6.0f, 0, 0, false},                          // beyond the radius
      {3.5f, 2, 0, true},
  };
  for (const Case& c : cases) {
    GameObject* b = ball("Ball", {c.distance, 0, 0}, 0.5f, 1);
    auto* rb = b->getComponent<Rigidbody>();
    rb->useGravity = false;
    steps(1);
    // With a modifier of 2 the push comes from 2 m below the origin, so a ball level with the
    // origin is driven up as well as outwards.
    rb->addExplosionForce(10, vec3(0), 5, c.upwards);
    steps(1);
    vec3 v = rb->velocity();
    if (c.lifted) {
      EXPECT_GT(v.y, 0.01f) << "the centre moved down pushes upwards";
      EXPECT_GT(v.x, 0);
    } else {
      EXPECT_NEAR(glm::length(v), c.speed, 2e-4f) << c.distance;
      EXPECT_NEAR(v.y, 0, 1e-5f);
    }
    destroy(b);
    steps(1);
  }
}

TEST_F(WorldTest, JointsHoldAndBreak) {
  // A 1 kg ball hangs from a fixed point by a ball joint; a second from a weak one.
  GameObject* held = ball("Held", {0, 5, 0});
  auto* strong = held->addComponent<ConeTwistJoint>();
  // The anchor is in the ball's own space, so it lies at y = 6, straight above the centre. The
  // ball starts in balance and shouldn't swing; the hinge below is set up the same way.
  strong->anchor = {0, 1, 0};
  GameObject* weak = ball("Weak", {5, 5, 0}, 0.5f, 10);
  auto* fragile = weak->addComponent<FixedJoint>();
  fragile->breakForce = 50;  // less than its weight of ~98 N
  GameObject* hinge = ball("Door", {10, 5, 0});
  auto* h = hinge->addComponent<HingeJoint>();
  h->anchor = {0, 1, 0};
  h->axis = {0, 0, 1};
  steps(100);
  EXPECT_NEAR(held->transform().position().y, 5, 0.05f) << "hangs from its anchor";
  EXPECT_NEAR(hinge->transform().position().y, 5, 0.05f);
  // There is no ground here: once the joint gives way the ball falls freely for most of the 2 s,
  // far below 3.
  EXPECT_LT(weak->transform().position().y, 3) << "the weak joint broke and the ball fell";
  EXPECT_EQ(weak->getComponent<FixedJoint>(), nullptr) << "a broken joint goes";
}

TEST_F(WorldTest, TwoIdenticalRunsGiveIdenticalPositions) {
  auto run = [this] {
    // The engine made by the fixture is thrown away even before the first run, so both runs start
    // from the same freshly built state. SetUp then installs the physics system in the new engine.
    engine.reset();
    PhysicsWorld::shutDown();
    SetUp();
    ground();
    std::vector<GameObject*> pile;
    for (int i = 0; i < 12; ++i) {
      // Odd numbers are balls and even ones crates, stacked 1 m apart in height with small
      // sideways offsets so that they strike one another off centre. Such contacts would magnify a
      // difference in order or rounding.
      GameObject* b = i % 2 ? ball("Ball", {0.3f * static_cast<float>(i % 3), 2.0f + static_cast<float>(i), 0.2f * static_cast<float>(i % 4)})
                            : box("Crate", {0.2f * static_cast<float>(i % 3), 2.0f + static_cast<float>(i), 0}, vec3(1));
      // ball() already adds a Rigidbody, box() doesn't.
      if (!b->getComponent<Rigidbody>()) b->addComponent<Rigidbody>();
      pile.push_back(b);
    }
    steps(200);
    std::vector<float> out;
    // Positions are copied out as plain floats because the next run destroys these objects.
    for (GameObject* b : pile) {
      vec3 p = b->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  std::vector<float> a = run(), b = run();
  // Compared exactly, without a tolerance: 12 objects with three coordinates each.
  EXPECT_EQ(a, b);
}

// What a follow camera reads in lateUpdate: the drawn pose moves evenly frame by frame, where
// the step pose jumps 0 or 0.02 m under 60 frames a second and 50 steps.
TEST_F(WorldTest, TheDrawnPoseAdvancesEvenlyEveryFrameWhileTheStepPoseJumps) {
  GameObject* b = ball("Ball", {0, 0, 0});
  auto* rb = b->getComponent<Rigidbody>();
  rb->useGravity = false;
  rb->setVelocity({1, 0, 0});
  struct Follower final : Behaviour {
    Transform* followed = nullptr;
    std::vector<float> drawn, step;
    // Both poses are sampled in the same call, so entry i of each list belongs to the same frame.
    void lateUpdate() override {
      drawn.push_back(Physics::drawnPose(*followed).position.x);
      step.push_back(followed->position().x);
    }
  };
  auto* f = GameObject::create("Camera")->addComponent<Follower>();
  f->followed = &b->transform();
  // A child of the body is drawn carried with it.
  GameObject* mount = GameObject::create("Mount");
  mount->transform().setParent(&b->transform(), false);
  mount->transform().setLocalPosition({0, 1, 0});
  frames(12);
  for (int i = 0; i < 12; ++i) {
    frames(1);
    DrawnPose m = Physics::drawnPose(mount->transform());
    // Read after the frame has ended, the drawn pose must still match what the follower saw in
    // lateUpdate.
    EXPECT_NEAR(m.position.x, f->drawn.back(), 1e-5f) << i;
    EXPECT_NEAR(m.position.y, 1, 1e-5f) << i;
  }
  const float perFrame = 1.0f / 60;
  float least = 1, most = 0;
  // Starting at 13 compares only frames of the second batch of twelve, leaving the first batch to
  // settle.
  for (std::size_t i = 13; i < f->drawn.size(); ++i) {
    EXPECT_NEAR(f->drawn[i] - f->drawn[i - 1], perFrame, perFrame * 0.05f) << i;
    float jump = f->step[i] - f->step[i - 1];
    least = std::min(least, jump);
    most = std::max(most, jump);
  }
  // With 50 steps to 60 frames, about one frame in six runs no step and the step pose moves 0; the
  // others move 0.02 m. The limits of about 0.0083 and 0.0183 m separate these from an even 1/60
  // m.
  EXPECT_LT(least, perFrame * 0.5f) << "step poses stand still some frames";
  EXPECT_GT(most, perFrame * 1.1f) << "and jump a whole step on others";
  // Without interpolation the drawn pose is the Transform.
  PhysicsSystem::interpolate = false;
  // One more frame is needed for the follower to record under the changed setting. The fixture's
  // SetUp turns interpolation on again for the next test.
  frames(1);
  EXPECT_EQ(f->drawn.back(), f->step.back());
}

TEST_F(WorldTest, RenderedPosesAreInterpolatedBetweenStepsAndGameCodeSeesStepPoses) {
  GameObject* b = ball("Ball", {0, 0, 0});
  auto* rb = b->getComponent<Rigidbody>();
  rb->useGravity = false;
  rb->setVelocity({1, 0, 0});
  // Reads the Transform during the render phase, after the physics system put the drawn pose.
  struct Probe final : System {
    Transform* t = nullptr;
    std::vector<float> drawn;
    void render() override { drawn.push_back(t->position().x); }
  } probe;
  probe.t = &b->transform();
  engine->addSystem(&probe, 1000);
  // And an end-of-frame routine, which comes after the render phase.
  struct Watcher final : Behaviour {
    std::vector<float> seen;
    Routine watch() {
      // The loop is endless but suspends at the await, so it takes one sample per frame.
      for (;;) {
        co_await endOfFrame();
        seen.push_back(transform().position().x);
      }
    }
  };
  auto* watcher = b->addComponent<Watcher>();
  watcher->startRoutine(watcher->watch());
  frames(12);
  // The first twelve samples come from the end-of-frame routine; the loop below adds twelve read
  // after the frame returns. The check at the end adds 1e-4 before fmod, so a position just under
  // a multiple of 0.02 leaves a remainder near 0 and not near 0.02.
  std::vector<float> logic = watcher->seen;
  for (int i = 0; i < 12; ++i) {
    frames(1);
    logic.push_back(b->transform().position().x);
  }
  // The probe lives on this function's stack and must leave the engine before the function ends.
  // It goes before the ASSERT because a failed ASSERT returns at once.
  engine->removeSystem(&probe);
  ASSERT_EQ(probe.drawn.size(), 24u);
  // 60 frames a second, 1 m/s: drawn positions advance evenly, 1/60 m a frame.
  for (std::size_t i = 13; i < probe.drawn.size(); ++i)
    EXPECT_NEAR(probe.drawn[i] - probe.drawn[i - 1], 1.0f / 60, 2e-4f) << i;
  // Outside the render phase (end-of-frame routines too) the Transform holds step poses:
  // multiples of 0.02 m.
  for (float x : logic) EXPECT_NEAR(std::fmod(x + 1e-4f, 0.02f), 0, 5e-4f) << x;
}

TEST_F(WorldTest, ASceneLoadGivesAFreshWorldThatKeepsTheSurvivorsMoving) {
  // Scenes are loaded by their position in this list: 0 has ground at y = 0, 1 is empty, 2 has a
  // floor whose top is at y = -10.
  SceneManager::setBuildList({{"city", "", [this] { ground(); }},
                              {"empty", "", [] {}},
                              {"floor", "", [] {
                                 GameObject* g = GameObject::create("Floor");
                                 g->transform().setPosition({0, -10.5f, 0});
                                 g->addComponent<BoxCollider>()->size = {50, 1, 50};
                               }}});
  ASSERT_TRUE(SceneManager::loadSceneImmediately(0));
  GameObject* keeper = ball("Keeper", {0, 3, 0});
  dontDestroyOnLoad(keeper);
  steps(100);
  EXPECT_NEAR(keeper->transform().position().y, 0.5f, 0.05f);
  SceneManager::loadScene(1);
  steps(10);
  // Ten steps of free fall cover 0.003924 × 55, about 0.216 m, from 0.5 to about 0.284. Nine would
  // only reach about 0.32, so a step lost in the scene change would fail this check.
  EXPECT_LT(keeper->transform().position().y, 0.3f) << "the old ground went with its scene";
  EXPECT_LT(keeper->getComponent<Rigidbody>()->velocity().y, -0.5f) << "and the survivor falls on";
  SceneManager::loadScene(2);
  steps(150);
  // The floor's top at -10 plus the radius of 0.5.
  EXPECT_NEAR(keeper->transform().position().y, -9.5f, 0.05f) << "the new scene's floor catches it";
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, hit));
  // The ray finds the survivor before the floor, so queries see it in the new world too.
  EXPECT_EQ(hit.gameObject, keeper);
}

TEST_F(WorldTest, StaticGeometryIsWorldTrianglesOfStaticSolidCollidersOnTheMask) {
  box("Building", {10, 5, 0}, {2, 10, 2});
  box("OtherLayer", {0, 0, 0}, vec3(1), 4);
  trigger("Zone", {0, 0, 0}, vec3(3));
  ball("Ball", {0, 5, 0});
  GameObject* platform = box("Lift", {0, 2, 5}, vec3(1));
  platform->addComponent<Rigidbody>()->setKinematic(true);
  TriangleSoup soup = collectStaticGeometry(1u << 0);
  // The other three objects are left out for different reasons: a layer off the mask, a trigger,
  // and a body that moves under physics. Two boxes of 12 triangles with three indices each make
  // 72.
  ASSERT_EQ(soup.indices.size(), 2u * 12 * 3) << "the building and the kinematic lift, 12 triangles each";
  vec3 lo(1e9f), hi(-1e9f);
  // The first 36 indices are taken to be the building, which was created first. Its bounds are its
  // centre (10, 5, 0) plus and minus half its size.
  for (uint32_t i = 0; i < 36; ++i) {
    lo = glm::min(lo, soup.vertices[soup.indices[i]]);
    hi = glm::max(hi, soup.vertices[soup.indices[i]]);
  }
  EXPECT_EQ(lo, vec3(9, 0, -1));
  EXPECT_EQ(hi, vec3(11, 10, 1));
}

TEST_F(WorldTest, CollidersLoadFromSceneFilesAndBadFieldsNameTheirPlace) {
  auto objects = scene_file::buildFromString(R"(
objects:
  - name: Crate
    position: [0, 4, 0]
    components:
      - type: BoxCollider
        size: [1, 2, 1]
        material: {friction: 0.2, bounciness: 0.5, bounceCombine: Maximum}
      - type: Rigidbody
        mass: 3
        drag: 0.5
        constraints: 16
)");
  ASSERT_EQ(objects.size(), 1u);
  auto* rb = objects[0]->getComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 3);
  // The file gives the constraints as a number, and 16 must load as this flag.
  EXPECT_EQ(rb->constraints(), FreezeRotationX);
  EXPECT_EQ(objects[0]->getComponent<BoxCollider>()->material.bounceCombine, CombineMode::Maximum);
  try {
    scene_file::buildFromString(R"(
objects:
  - name: Bad
    components:
      - type: CapsuleCollider
        direction: W
)",
                                "bad.yaml");
    FAIL() << "a bad direction loads";
  } catch (const scene_file::SceneFileError& e) {
    std::string text = e.diagnostics().at(0).text();
    EXPECT_NE(text.find("bad.yaml:6"), std::string::npos) << text;
    EXPECT_NE(text.find("direction"), std::string::npos) << text;
  }
}

TEST_F(WorldTest, TheLayerFileNamesLayersAndSetsTheMatrix) {
  // This changes the shared settings, which the fixture's SetUp resets before the next test.
  Physics::loadSettings(PRECINCT_CONTENT_DIR "/physics.yaml");
  EXPECT_EQ(Physics::nameToLayer("PlayerBody"), 11);
  EXPECT_EQ(Physics::nameToLayer("Characters"), 13);
  EXPECT_EQ(Physics::nameToLayer("LeanCollider"), 20);
  EXPECT_TRUE(Physics::getIgnoreLayerCollision(20, 0));
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(11, 13));
  std::string file = testing::TempDir() + "/bad_physics.yaml";
  FILE* f = fopen(file.c_str(), "w");
  fputs("layers:\n  40: Far\n", f);
  // Closed before loading so that the buffered text has reached the file.
  fclose(f);
  try {
    Physics::loadSettings(file);
    FAIL() << "layer 40 loads";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("bad_physics.yaml:2"), std::string::npos) << e.what();
  }
}

}  // namespace
