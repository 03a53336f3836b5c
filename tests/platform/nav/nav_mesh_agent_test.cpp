/*
 * Drives agents frame by frame over the yard and checks where they end up: through the door, apart
 * from each other, at their stopping distance, after warps and stops, and without a usable
 * navmesh. The tests place a surface and agents, run a frame so that the navmesh comes up, set
 * destinations and then step at 60 frames to the second. Loops over cases reset the NavSystem and
 * destroy their agents, so that one round does not crowd the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/transform.h"
#include "platform/nav/nav_mesh.h"
#include "tests/platform/nav/nav_fixture.h"

using namespace platform;
using nav_test::NavTest;

namespace {

// Height is left out, so a small vertical offset between the agent and the floor does not count as
// distance.
float flatDistance(vec3 a, vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(NavTest, AgentWalksThroughTheDoorFacingItsWay) {
  surface();
  NavMeshAgent* a = agent("Walker", {-10, 0, -10});
  // Nothing bakes by hand here; this frame brings up the navmesh that setDestination needs.
  frames(1);
  ASSERT_TRUE(a->setDestination({10, 0, -10}));
  bool arrived = false;
  for (int f = 0; f < 60 * 20 && !arrived; ++f) {
    frames(1);
    vec3 p = a->transform().position();
    // The wall reaches 0.5 m from x = 0 and the agent's centre must stay 0.3 m further out, so |x|
    // < 0.8 is allowed only within the door's |z| <= 1.5.
    ASSERT_FALSE(std::abs(p.x) < 0.5f + 0.3f && std::abs(p.z) > 1.5f) << "inside the wall at frame " << f << ": "
                                                                         << p.x << ", " << p.z;
    vec3 v = a->velocity();
    if (std::hypot(v.x, v.z) > 1.0f && f > 30) {
      // Facing its motion (within what 120°/s of turning allows on the corners).
      vec3 fwd = a->transform().forward();
      // Flat dot product with the velocity scaled to length 1; above 0.5 means within 60° of the
      // motion. The speed check above also keeps the divisor well away from zero.
      float cosAngle = (fwd.x * v.x + fwd.z * v.z) / std::hypot(v.x, v.z);
      EXPECT_GT(cosAngle, 0.5f) << "frame " << f;
    }
    arrived = flatDistance(p, {10, 0, -10}) < 0.2f;
  }
  EXPECT_TRUE(arrived) << "ended at " << a->transform().position().x << ", " << a->transform().position().z;
  EXPECT_LT(a->remainingDistance(), 0.2f);
}

TEST_F(NavTest, CrowdAgentsKeepApartUnlessAvoidanceIsOff) {
  for (bool avoidance : {true, false}) {
    SCOPED_TRACE(avoidance ? "avoidance on" : "avoidance off");
    NavSystem::reset();
    surface();
    NavMeshAgent* a = agent("A", {-8, 0, 8});
    NavMeshAgent* b = agent("B", {8, 0, 8});
    a->avoidance = b->avoidance = avoidance;
    frames(1);
    ASSERT_TRUE(a->setDestination({8, 0, 8}));
    ASSERT_TRUE(b->setDestination({-8, 0, 8}));
    // Starts far above any distance in the yard, so the first frame replaces it.
    float closest = 1e9f;
    for (int f = 0; f < 60 * 12; ++f) {
      frames(1);
      closest = std::min(closest, flatDistance(a->transform().position(), b->transform().position()));
    }
    if (avoidance) {
      // The two meet head on along z = 8 and have to swerve; a tenth of the summed radii is
      // allowed as overlap.
      EXPECT_GE(closest, (a->radius + b->radius) * 0.9f) << "they passed through each other";
      EXPECT_LT(flatDistance(a->transform().position(), {8, 0, 8}), 0.5f);
      EXPECT_LT(flatDistance(b->transform().position(), {-8, 0, 8}), 0.5f);
    } else {
      // Not zero, because positions are compared once a frame and the two can step past each other
      // between samples.
      EXPECT_LT(closest, 0.3f) << "without avoidance they walk straight through";
    }
    destroy(&a->gameObject());
    destroy(&b->gameObject());
    frames(1);
  }
}

TEST_F(NavTest, StoppingDistanceAndRemainingDistance) {
  struct Case {
    float stopping;
  } cases[] = {{0}, {2}, {5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopping);
    NavSystem::reset();
    surface();
    NavMeshAgent* a = agent("Walker", {-10, 0, 10});
    a->stoppingDistance = c.stopping;
    frames(1);
    EXPECT_FLOAT_EQ(a->remainingDistance(), 0) << "no destination yet";
    ASSERT_TRUE(a->setDestination({-10, 0, -10}));
    EXPECT_NEAR(a->remainingDistance(), 20, 0.3);
    frames(60);
    float after1s = a->remainingDistance();
    // Under 18 m left means that it covered more than 2 m in the first second.
    EXPECT_LT(after1s, 20 - 2.0f) << "it walked";
    // Along x = -10 no wall is in the way, so the path length left and the flat distance must
    // agree.
    EXPECT_NEAR(after1s, flatDistance(a->transform().position(), {-10, 0, -10}), 0.1) << "a straight path";
    frames(60 * 10);
    vec3 held = a->transform().position();
    float left = flatDistance(held, {-10, 0, -10});
    if (c.stopping == 0) {
      EXPECT_LT(left, 0.1f);
    } else {
      EXPECT_LE(left, c.stopping + 0.01f);
      // The agent may overrun the stopping distance by one frame of travel, speed / 60, plus 5 cm.
      // For a stopping distance of 2 it must therefore rest between 1.95 - speed / 60 and 2.01 m
      // from the goal.
      EXPECT_GT(left, c.stopping - a->speed / 60.0f - 0.05f) << "it stops where the distance is reached";
    }
    EXPECT_NEAR(a->remainingDistance(), left, 0.05);
    frames(60);
    EXPECT_LT(flatDistance(a->transform().position(), held), 0.01f) << "and holds there";
    destroy(&a->gameObject());
    frames(1);
  }
}

TEST_F(NavTest, WarpStopResumeAndEnabled) {
  surface();
  NavMeshAgent* a = agent("Walker", {-10, 0, 10});
  frames(1);
  ASSERT_TRUE(a->setDestination({-10, 0, -10}));
  frames(30);
  // Half a second into a walk, so the warp has a live path to drop; otherwise the agent would set
  // off again in the frames that follow.
  ASSERT_TRUE(a->warp({12, 0, 12}));
  EXPECT_LT(flatDistance(a->transform().position(), {12, 0, 12}), 0.01f) << "at once, not next frame";
  EXPECT_FALSE(a->hasPath());
  frames(30);
  EXPECT_LT(flatDistance(a->transform().position(), {12, 0, 12}), 0.01f) << "standing";
  // The floor ends at 20, so there is no mesh near the target, and the refused warp must leave the
  // agent where it stood.
  EXPECT_FALSE(a->warp({100, 0, 100})) << "off the mesh";
  EXPECT_LT(flatDistance(a->transform().position(), {12, 0, 12}), 0.01f);

  ASSERT_TRUE(a->setDestination({12, 0, -12}));
  frames(60);
  a->setStopped(true);
  // This second is for braking; the position is taken after it, so the slide to a halt does not
  // count as movement.
  frames(60);
  vec3 braked = a->transform().position();
  frames(60);
  EXPECT_LT(flatDistance(a->transform().position(), braked), 0.01f) << "a stopped agent stays";
  EXPECT_TRUE(a->hasPath());
  a->setStopped(false);
  frames(60);
  // Disabled, it leaves the crowd and stays; enabled again, it goes on to the same destination.
  a->setEnabled(false);
  vec3 parked = a->transform().position();
  frames(60);
  // Compared exactly, since nothing may write the transform while the agent is disabled.
  EXPECT_EQ(a->transform().position(), parked);
  EXPECT_FALSE(a->isOnNavMesh());
  a->setEnabled(true);
  frames(60 * 10);
  EXPECT_LT(flatDistance(a->transform().position(), {12, 0, -12}), 0.2f) << "resumed to its destination";
}

TEST_F(NavTest, WithoutANavmeshAgentsStandStillAndSayWhy) {
  // An empty soup makes the bake fail, which leaves the agent without a mesh to stand on.
  nav_test::Soup none;
  useGeometry(none);
  surface();
  NavMeshAgent* a = agent("Walker", {-10, 0, 10});
  frames(2);
  EXPECT_FALSE(a->setDestination({-10, 0, -10}));
  frames(60);
  EXPECT_EQ(a->transform().position(), vec3(-10, 0, 10));
  EXPECT_TRUE(logs.contains("NavMeshAgent on /Walker: there is no navmesh; it stands still"));
  EXPECT_FLOAT_EQ(a->remainingDistance(), 0);

  // With a navmesh, an agent placed far off it says so and stands still too.
  NavSystem::reset();
  useGeometry(nav_test::yard());
  surface();
  NavMeshAgent* off = agent("Floater", {0, 30, 0});
  frames(2);
  EXPECT_FALSE(off->setDestination({10, 0, 10}));
  frames(30);
  EXPECT_EQ(off->transform().position(), vec3(0, 30, 0));
  EXPECT_TRUE(logs.contains("NavMeshAgent on /Floater: (0.00, 30.00, 0.00) is not on the navmesh; it stands still"));
  EXPECT_FALSE(off->isOnNavMesh());
}

TEST_F(NavTest, ManyAgentsGrowTheCrowd) {
  surface();
  std::vector<NavMeshAgent*> agents;
  // Rows of 15, 2 m apart in x from -15 to 13, and ten rows 1.5 m apart in z from -15 to -1.5.
  // Agent 149 is the last of the last row, at (13, -1.5), so no other agent stands between it and
  // its goal at z = 15.
  for (int i = 0; i < 150; ++i) agents.push_back(agent("A" + std::to_string(i), {-15.0f + (i % 15) * 2, 0, -15.0f + (i / 15) * 1.5f}));
  frames(1);
  EXPECT_EQ(NavSystem::crowdAgentCount(), 150);
  for (auto* a : agents) EXPECT_TRUE(a->isOnNavMesh());
  // The corner agent of the block walks out, the others stay where the crowd put them.
  ASSERT_TRUE(agents[149]->setDestination({13, 0, 15}));
  frames(60);
  // At least 2 m of progress in z from its starting row.
  EXPECT_GT(agents[149]->transform().position().z, -1.5f + 2.0f);
}

}  // namespace

namespace {

TEST_F(NavTest, TheSameRunTwiceGivesTheSamePositions) {
  // Each run gets a new engine, and with it new objects, but the fixture's one NavSystem is added
  // again. State that survived the reset would show up as a difference in the second run.
  auto run = [&] {
    NavSystem::reset();
    engine.reset();
    engine = std::make_unique<Engine>();
    engine->addSystem(&system, NavSystem::kOrder);
    surface();
    std::vector<NavMeshAgent*> agents;
    // Four columns by three rows west of the wall: agent 0 starts at (-12, -6) and agent 11 at
    // (-6, 2).
    for (int i = 0; i < 12; ++i) agents.push_back(agent("A" + std::to_string(i), {-12.0f + 2 * (i % 4), 0, -6.0f + 4 * (i / 4)}));
    frames(1);
    // Twelve separate goals east of the wall, from (12, 6) for agent 0 to (8, -3) for agent 11, so
    // the whole group has to squeeze through the door.
    for (int i = 0; i < 12; ++i) agents[static_cast<std::size_t>(i)]->setDestination({12.0f - 2 * (i % 3), 0, 6.0f - 3 * (i / 3)});
    frames(60 * 15);
    std::vector<vec3> out;
    for (auto* a : agents) out.push_back(a->transform().position());
    return out;
  };
  std::vector<vec3> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  // No tolerance: any dependence on timing or leftover state would change the low bits and fail
  // here.
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "agent " << i;
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_GT(first[i].x, 0) << "agent " << i << " went through the door";
}

}  // namespace
