#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"

#include "tests/platform/physics/physics_test_support.h"

using namespace platform;
using precinct_test::PhysicsTest;

namespace {

class QueryTest : public PhysicsTest {
 protected:
  // Along +x from the origin: a trigger at 2, a wall on layer 13 at 4, a wall on layer 0 at 6.
  void SetUp() override {
    PhysicsTest::SetUp();
    trigger("Zone", {2, 0, 0}, {0.5f, 4, 4});
    box("Character", {4, 0, 0}, {0.5f, 4, 4}, 13);
    box("Wall", {6, 0, 0}, {0.5f, 4, 4}, 0);
  }
};

TEST_F(QueryTest, CastsHonourLayerMasksAndTheTriggerOption) {
  using Q = QueryTriggerInteraction;
  struct Case {
    const char* what;
    int mask;
    Q triggers;
    const char* first;  // nullptr: no hit
    float distance;
  } cases[] = {
      {"everything", kAllLayers, Q::Collide, "Zone", 1.75f},
      {"triggers ignored", kAllLayers, Q::Ignore, "Character", 3.75f},
      {"global option (hit triggers)", kAllLayers, Q::UseGlobal, "Zone", 1.75f},
      {"default layer only", 1 << 0, Q::Collide, "Zone", 1.75f},
      {"default layer, no triggers", 1 << 0, Q::Ignore, "Wall", 5.75f},
      {"characters only", 1 << 13, Q::Collide, "Character", 3.75f},
      {"an empty layer", 1 << 7, Q::Collide, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit ray, sphere, capsule, line;
    bool r = Physics::raycast({0, 0, 0}, {1, 0, 0}, ray, 100, c.mask, c.triggers);
    bool s = Physics::sphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, sphere, 100, c.mask, c.triggers);
    bool k = Physics::capsuleCast({0, -0.5f, 0}, {0, 0.5f, 0}, 0.25f, {1, 0, 0}, capsule, 100, c.mask, c.triggers);
    bool l = Physics::linecast({0, 0, 0}, {10, 0, 0}, line, c.mask, c.triggers);
    ASSERT_EQ(r, c.first != nullptr) << c.what;
    EXPECT_EQ(s, r) << c.what;
    EXPECT_EQ(k, r) << c.what;
    EXPECT_EQ(l, r) << c.what;
    if (!c.first) continue;
    EXPECT_EQ(ray.gameObject->name(), c.first) << c.what;
    EXPECT_NEAR(ray.distance, c.distance, 1e-3f) << c.what;
    EXPECT_NEAR(ray.normal.x, -1, 1e-3f) << c.what;
    EXPECT_NEAR(ray.point.x, c.distance, 1e-3f) << c.what;
    EXPECT_EQ(sphere.gameObject->name(), c.first) << c.what;
    EXPECT_NEAR(sphere.distance, c.distance - 0.25f, 0.02f) << c.what << " (the sphere stops a radius short)";
    EXPECT_EQ(capsule.gameObject->name(), c.first) << c.what;
    EXPECT_EQ(line.gameObject->name(), c.first) << c.what;
  }
}

TEST_F(QueryTest, RaysStopAtTheirLengthAndRaycastAllSortsByDistance) {
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 1.5f));
  EXPECT_FALSE(Physics::linecast({0, 0, 0}, {1.5f, 0, 0}));
  auto hits = Physics::raycastAll({10, 0, 0}, {-1, 0, 0}, 100);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].gameObject->name(), "Wall");
  EXPECT_EQ(hits[1].gameObject->name(), "Character");
  EXPECT_EQ(hits[2].gameObject->name(), "Zone");
  EXPECT_LT(hits[0].distance, hits[1].distance);
  EXPECT_EQ(Physics::raycastAll({10, 0, 0}, {-1, 0, 0}, 100, kAllLayers, QueryTriggerInteraction::Ignore).size(), 2u);
}

TEST_F(QueryTest, OverlapSphereFindsWhatItTouches) {
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name());
    return out;
  };
  EXPECT_EQ(names(Physics::overlapSphere({3, 0, 0}, 1)), (std::vector<std::string>{"Zone", "Character"}));
  EXPECT_EQ(names(Physics::overlapSphere({3, 0, 0}, 1, kAllLayers, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"Character"}));
  EXPECT_EQ(names(Physics::overlapSphere({3, 0, 0}, 1, 1 << 0)), (std::vector<std::string>{"Zone"}));
  EXPECT_TRUE(Physics::overlapSphere({3, 10, 0}, 1).empty());
}

TEST_F(QueryTest, AColliderMovedInCodeIsFoundWhereItIsAfterASync) {
  GameObject* wall = GameObject::find("Wall");
  wall->transform().setPosition({6, 20, 0});
  Physics::syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1 << 0, QueryTriggerInteraction::Ignore) == false);
  EXPECT_TRUE(Physics::raycast({0, 20, 0}, {1, 0, 0}, hit, 100));
}

// A layer changed in code counts at once, for still scenery and bodies alike: the next cast sees
// the object on its new layer only (a fired case that lands, a character that dies).
TEST_F(QueryTest, ALayerChangedInCodeCountsForTheNextCast) {
  GameObject* character = GameObject::find("Character");
  GameObject* wall = GameObject::find("Wall");
  RaycastHit hit;
  character->setLayer(7);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1 << 7, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject->name(), "Character");
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1 << 13, QueryTriggerInteraction::Ignore));
  // Off the mask, it no longer hides what lies behind it.
  wall->setLayer(13);
  ASSERT_TRUE(Physics::raycast({0, 0, 0}, {1, 0, 0}, hit, 100, 1 << 13, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
  // A body too, between steps.
  GameObject* ball = box("Ball", {0, 5, 0}, {0.5f, 0.5f, 0.5f}, 0);
  ball->addComponent<Rigidbody>()->useGravity = false;
  steps(1);
  ball->setLayer(9);
  ASSERT_TRUE(Physics::raycast({0, 10, 0}, {0, -1, 0}, hit, 100, 1 << 9));
  EXPECT_EQ(hit.gameObject->name(), "Ball");
}

// Boxes are answered by the slab test, everything else by Bullet's cast: a ray finds what Bullet's
// own ray test finds (which stops within about a centimetre of the surface), from outside the
// shapes, inside a box or inside a ball; on a box it is exact.
class RayTest : public PhysicsTest {};
TEST_F(RayTest, RaysHitWhatBulletsOwnRayTestHitsAndBoxesExactly) {
  GameObject* turned = box("Turned", {0, 20, 0}, {2, 2, 2});
  turned->transform().setRotation(math::angleAxis(30, math::kUp));
  uint32_t seed = 7;
  auto u = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed) / 4294967296.0f;
  };
  for (int i = 0; i < 40; ++i) {
    vec3 at{u() * 20 - 10, u() * 6, u() * 20 - 10};
    if (i % 5 == 4) {
      ball("Ball", at, 0.3f + u());
      continue;
    }
    GameObject* b = box("Box", at, {0.2f + u() * 3, 0.2f + u() * 3, 0.2f + u() * 3});
    b->transform().setRotation(math::angleAxis(u() * 360, glm::normalize(vec3(u() - 0.5f, u() - 0.5f, u() - 0.5f))));
  }
  steps(1);

  RaycastHit exact;
  ASSERT_TRUE(Physics::raycast({-5, 20, 0}, {1, 0, 0}, exact, 10));
  EXPECT_NEAR(exact.distance, 5 - 1 / std::cos(glm::radians(30.0f)), 1e-4f);
  EXPECT_NEAR(glm::dot(exact.normal, vec3(-1, 0, 0)), std::cos(glm::radians(30.0f)), 1e-4f);
  EXPECT_NEAR(exact.normal.y, 0, 1e-5f);
  EXPECT_FALSE(Physics::raycast({-5, 20, 0}, {1, 0, 0}, 3.8f)) << "short of the face";

  btCollisionWorld& bullet = PhysicsWorld::current().bullet();
  int hits = 0, grazing = 0;
  for (int i = 0; i < 2000; ++i) {
    vec3 from{u() * 24 - 12, u() * 8 - 1, u() * 24 - 12};
    vec3 dir = glm::normalize(vec3(u() - 0.5f, u() - 0.5f, u() - 0.5f));
    RaycastHit ours;
    bool hit = Physics::raycast(from, dir, ours, 20);
    btCollisionWorld::ClosestRayResultCallback theirs(bt::v(from), bt::v(from + dir * 20.0f));
    bullet.rayTest(theirs.m_rayFromWorld, theirs.m_rayToWorld, theirs);
    hits += hit;
    // Rays that graze an edge, where Bullet's tolerance rounds the box out (checked by hand: the
    // exact ray passes the edge, or meets it a little later), may differ.
    if (hit != theirs.hasHit()) {
      ++grazing;
    } else if (hit && (std::abs(ours.distance - theirs.m_closestHitFraction * 20) > 0.015f ||
                       glm::dot(ours.normal, glm::normalize(bt::v(theirs.m_hitNormalWorld))) < 0.99f)) {
      ++grazing;
    }
  }
  EXPECT_GT(hits, 400);
  EXPECT_LE(grazing, 40) << "of 2000 rays";

  // From inside a box the ray is Bullet's: the same answer as Bullet's own test.
  RaycastHit inside;
  bool ours = Physics::raycast({0.2f, 20, 0.1f}, {0, 0, 1}, inside, 10);
  btCollisionWorld::ClosestRayResultCallback theirs({0.2f, 20, 0.1f}, {0.2f, 20, 10.1f});
  bullet.rayTest(theirs.m_rayFromWorld, theirs.m_rayToWorld, theirs);
  ASSERT_EQ(ours, theirs.hasHit());
  if (ours) {
    EXPECT_FLOAT_EQ(inside.distance, theirs.m_closestHitFraction * 10);
  }
}

}  // namespace
