/*
 * Drives a capsule character mover over floors, steps, stairs, ramps, walls and a moving platform,
 * and checks where it ends up. A small behaviour on the same object calls move() once per physics
 * step with its heading, speed and its own gravity, and records the hits reported back. Tests
 * build the obstacles, create the player, run a number of 0.02 s steps and compare the position.
 * At the default 2 m/s a step covers 0.04 m, which gives the distances expected below.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/time.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;
using precinct_test::PhysicsTest;

namespace {

// Walks its mover along a direction each physics step, with gravity, and notes what it hits.
struct Walker final : Behaviour {
  vec3 heading{0};
  float speed = 2;
  float fallSpeed = 0;
  std::vector<std::string> hits;
  vec3 lastDirection{0};
  void fixedUpdate() override {
    auto* m = getComponent<CharacterMover>();
    float dt = Time::deltaTime();
    // On the ground the speed is held at a small downward value, which presses the capsule on the
    // floor so that the next move still finds it. In the air it builds up; without the reset, the
    // time spent standing would add to the next fall.
    fallSpeed = m->isGrounded() ? -1 : fallSpeed - 9.81f * dt;
    m->move(heading * speed * dt + vec3(0, fallSpeed * dt, 0));
  }
  void onControllerColliderHit(ControllerColliderHit& h) override {
    // One entry is added per reported hit, so a name can repeat and the floor may be listed too.
    hits.push_back(h.gameObject->name());
    lastDirection = h.moveDirection;
  }
};

class MoverTest : public PhysicsTest {
 protected:
  CharacterMover* player(vec3 feet, vec3 heading = vec3(0)) {
    GameObject* go = GameObject::create("Player");
    go->transform().setPosition(feet);
    auto* m = go->addComponent<CharacterMover>();
    // With a 2 m capsule, a centre 1 m up puts its lowest point at the object's position, so
    // feet() can simply read the position's y.
    m->center = {0, 1, 0};
    m->stepOffset = 0.3f;
    // The fixture keeps only the latest player's walker, so in tests that loop the pointer refers
    // to the current round's.
    walker = go->addComponent<Walker>();
    walker->heading = heading;
    return m;
  }
  float feet(CharacterMover* m) { return m->transform().position().y; }
  Walker* walker = nullptr;
};

TEST_F(MoverTest, FallsToTheGroundAndStaysGrounded) {
  ground();
  CharacterMover* m = player({0, 2, 0});
  EXPECT_FALSE(m->isGrounded());
  // A 2 m fall takes about 0.64 s, or 32 steps; the rest of the 60 check that it stays grounded.
  steps(60);
  EXPECT_TRUE(m->isGrounded());
  EXPECT_NEAR(feet(m), 0, m->skinWidth + 0.01f);
  EXPECT_GT(feet(m), -0.001f) << "never below the floor";
}

TEST_F(MoverTest, ClimbsStepsWithinTheStepOffsetAndStopsAtHigherOnes) {
  struct Case {
    float rise;
    bool climbs;
  } cases[] = {{0.2f, true}, {0.5f, false}};
  for (const Case& c : cases) {
    ground();
    // The block's front face is at x = 2 and its top at the rise. In 100 steps the player could
    // walk 4 m, but with a 0.5 m radius a block too high to climb holds its centre near x = 1.5.
    box("Step", {3, c.rise * 0.5f, 0}, {2, c.rise, 4});
    CharacterMover* m = player({0, 0.05f, 0}, {1, 0, 0});
    steps(100);
    if (c.climbs) {
      EXPECT_GT(m->transform().position().x, 2.5f) << c.rise;
      EXPECT_NEAR(feet(m), c.rise, 0.1f) << c.rise;
    } else {
      EXPECT_LT(m->transform().position().x, 1.6f) << c.rise;
      EXPECT_NEAR(feet(m), 0, 0.1f) << c.rise;
    }
    EXPECT_TRUE(m->isGrounded()) << c.rise;
    // Everything from this round goes before the next one builds objects with the same names,
    // otherwise find() could return an old one.
    for (GameObject* o : {GameObject::find("Ground"), GameObject::find("Step"), &m->gameObject()}) destroy(o);
    frames(1);
  }
}

// The on-foot player's capsule (radius 0.35, as in the shooter package) walking
// up a flight of 0.2 m risers on 0.3 m treads, one move per physics step.
TEST_F(MoverTest, ClimbsAFlightOfStairsAtWalkingAndCreepingSpeed) {
  struct Case {
    float speed;
    float riser;
    bool climbs;
  } cases[] = {{4.5f, 0.2f, true}, {1.5f, 0.2f, true}, {4.5f, 0.5f, false}};
  for (const Case& c : cases) {
    ground();
    std::vector<GameObject*> treads;
    const int count = 5;
    const float tread = 0.3f;
    // Each step runs from its front edge to the top of the flight, so the flight is solid.
    for (int i = 0; i < count; ++i) {
      // With 0.2 m risers the tops are 0.2, 0.4, 0.6, 0.8 and 1.0, and the front edges 1.0, 1.3,
      // 1.6, 1.9 and 2.2. All the boxes end at x = 8.5, so the player does not walk off the far
      // side.
      float top = c.riser * static_cast<float>(i + 1);
      float front = 1.0f + tread * static_cast<float>(i);
      float back = 1.0f + tread * count + 6.0f;
      treads.push_back(box("Stair", {(front + back) * 0.5f, top * 0.5f, 0}, {back - front, top, 4}));
    }
    CharacterMover* m = player({0, 0.05f, 0}, {1, 0, 0});
    m->setRadius(0.35f);
    m->setHeight(1.8f);
    // Half the new height, which keeps the feet at the object's position after the resize.
    m->setCenter({0, 0.9f, 0});
    walker->speed = c.speed;
    // Time enough to walk 4 m at the speed with a little to spare.
    int limit = static_cast<int>(std::ceil(4.0f / c.speed / 0.02f * 1.2f));
    steps(limit);
    float x = m->transform().position().x;
    if (c.climbs) {
      EXPECT_GT(x, 1.0f + tread * count) << c.speed << " m/s";
      EXPECT_NEAR(feet(m), c.riser * count, m->skinWidth + 0.02f) << c.speed << " m/s";
    } else {
      EXPECT_LT(x, 1.0f) << "a riser beyond the step offset";
      EXPECT_NEAR(feet(m), 0, m->skinWidth + 0.02f);
    }
    EXPECT_TRUE(m->isGrounded()) << c.speed << " m/s";
    for (GameObject* o : treads) destroy(o);
    for (GameObject* o : {GameObject::find("Ground"), &m->gameObject()}) destroy(o);
    frames(1);
  }
}

TEST_F(MoverTest, WalksUpSlopesWithinTheLimitOnly) {
  for (float degrees : {25.0f, 60.0f}) {
    ground();
    GameObject* ramp = box("Ramp", {4, 0, 0}, {6, 0.2f, 4});
    ramp->transform().setRotation(glm::angleAxis(glm::radians(degrees), vec3(0, 0, 1)));
    // The box was made level and turned afterwards, so its collider is refreshed before the player
    // reaches it.
    ramp->getComponent<BoxCollider>()->refresh();
    CharacterMover* m = player({0, 0.05f, 0}, {1, 0, 0});
    steps(120);
    // The 45 here only tells the two cases apart; the mover's slope limit is left at its default.
    if (degrees < 45) EXPECT_GT(feet(m), 0.6f) << degrees;
    else EXPECT_LT(feet(m), 0.45f) << degrees;
    for (GameObject* o : {GameObject::find("Ground"), ramp, &m->gameObject()}) destroy(o);
    frames(1);
  }
}

TEST_F(MoverTest, SlidesAlongAWallAndReportsTheHit) {
  ground();
  box("Wall", {2, 1, 0}, {0.5f, 2, 20});
  vec3 heading = glm::normalize(vec3(1, 0, 1));
  CharacterMover* m = player({0, 0.05f, 0}, heading);
  // The diagonal heading gives about 2.8 m along each axis in 100 steps. The wall's face is at x =
  // 1.75, so x stops near 1.25 while z carries on past 2.
  steps(100);
  vec3 p = m->transform().position();
  EXPECT_LT(p.x, 2 - 0.25f - 0.5f + 0.01f) << "kept out of the wall";
  EXPECT_GT(p.x, 1.0f);
  EXPECT_GT(p.z, 2.0f) << "slid along it";
  EXPECT_NE(std::find(walker->hits.begin(), walker->hits.end(), "Wall"), walker->hits.end());
  EXPECT_GT(walker->lastDirection.x, 0.3f);
}

TEST_F(MoverTest, AColliderToldToIgnoreTheMoverDoesNotBlockIt) {
  ground();
  GameObject* body = box("Body", {2, 1, 0}, {0.5f, 2, 4});
  CharacterMover* m = player({0, 0.05f, 0}, {1, 0, 0});
  // The mover is passed as a collider itself, so it can be one side of an ignored pair.
  Physics::ignoreCollision(*body->getComponent<Collider>(), *m);
  steps(100);
  EXPECT_GT(m->transform().position().x, 3.0f) << "walked through the ignored collider";
}

TEST_F(MoverTest, CrouchingResizesTheCapsuleWithoutSinking) {
  ground();
  CharacterMover* m = player({0, 0.05f, 0});
  steps(30);
  float standing = feet(m);
  m->setHeight(1);
  // The centre drops with the height, from 1 to 0.5 m. Changing the height alone would lift the
  // capsule's lower end off the floor.
  m->setCenter({0, 0.5f, 0});
  steps(30);
  EXPECT_NEAR(feet(m), standing, 0.01f);
  EXPECT_TRUE(m->isGrounded());
  // Crouched, it fits under a 1.5 m bar that stops it standing.
  box("Bar", {3, 1.75f, 0}, {1, 0.5f, 4});
  walker->heading = {1, 0, 0};
  steps(100);
  EXPECT_GT(m->transform().position().x, 3.5f);
  // A roof lower than its top plus the step allowance does not stop it either: the step-up
  // meets the roof's edge and the move goes on along the floor.
  destroy(GameObject::find("Bar"));
  // The roof's underside is at 1.3 m, exactly the crouched height of 1 m plus the 0.3 m step
  // offset, and it spans x from 5 to 7.
  box("Roof", {6, 1.3f + 0.25f, 0}, {2, 0.5f, 4});
  steps(150);
  EXPECT_GT(m->transform().position().x, 7.5f) << "passed under the 1.3 m roof";
  EXPECT_NEAR(feet(m), 0, m->skinWidth + 0.01f) << "on the floor, not on the roof";
  walker->heading = vec3(0);
  // By now the player is beyond x = 7.5, past the roof's end, so there is headroom to stand up.
  m->setHeight(2);
  m->setCenter({0, 1, 0});
  steps(20);
  EXPECT_NEAR(feet(m), standing, 0.05f);
}

TEST_F(MoverTest, RidesAMovingKinematicPlatform) {
  GameObject* lift = box("Lift", {0, -0.5f, 0}, {4, 1, 4});
  lift->addComponent<Rigidbody>()->setKinematic(true);
  CharacterMover* m = player({0, 0.05f, 0});
  steps(20);
  ASSERT_TRUE(m->isGrounded());
  // The player has no heading, so any sideways movement comes from the lift: 50 steps of 0.02 m
  // across and 0.01 m up make 1 m and 0.5 m.
  for (int i = 0; i < 50; ++i) {
    lift->transform().setPosition(lift->transform().position() + vec3(0.02f, 0.01f, 0));
    steps(1);
  }
  EXPECT_NEAR(m->transform().position().x, 1.0f, 0.05f);
  EXPECT_NEAR(feet(m), 0.5f, 0.1f);
  EXPECT_TRUE(m->isGrounded());
}

TEST_F(MoverTest, TriggersSeeTheMover) {
  ground();
  GameObject* zone = trigger("Zone", {0, 1, 0}, vec3(2));
  struct Count final : Behaviour {
    int enters = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
  };
  auto* c = zone->addComponent<Count>();
  player({0, 0.05f, 0});
  steps(3);
  // The mover goes on moving during all three steps, yet that must count as one entry and not one
  // per move.
  EXPECT_EQ(c->enters, 1);
}

}  // namespace
