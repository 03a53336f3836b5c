#include <gtest/gtest.h>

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

}  // namespace
