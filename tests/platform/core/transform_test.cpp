/*
 * Checks the rotation conventions first, in a round trip from Euler angles to a quaternion and
 * back, then how parent and child transforms combine. The hierarchy test is one running sequence,
 * so each check depends on the placements made before it.
 */
#include <gtest/gtest.h>

#include "tests/support/engine_test.h"

using namespace platform;

namespace {

class Transforms : public precinct_test::EngineTest {};

void expectNear(vec3 a, vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(Transforms, EulerAnglesRoundTripInDegrees) {
  const vec3 cases[] = {{0, 90, 0}, {30, 45, 10}, {350, 10, 200}, {0, 0, 270}, {80, 300, 5}};
  for (vec3 e : cases) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    quat q = math::euler(e);
    quat back = math::euler(math::eulerAngles(q));
    // A quaternion and its negation are the same rotation, so the absolute dot product is
    // compared, not the angles.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4);
  }
  expectNear(math::euler(0, 90, 0) * math::kForward, {1, 0, 0});
  expectNear(math::euler(-90, 0, 0) * math::kForward, {0, 1, 0});
}

TEST_F(Transforms, HierarchyPlacementAndConversions) {
  GameObject* parent = GameObject::create("parent");
  parent->transform().setPosition({10, 0, 0});
  parent->transform().setEulerAngles({0, 90, 0});
  parent->transform().setLocalScale({2, 2, 2});
  GameObject* child = GameObject::create("child", &parent->transform());
  child->transform().setLocalPosition({0, 0, 1});
  // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0),
  // then moved by 10 to x = 12.
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().forward(), {1, 0, 0});
  expectNear(parent->transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  expectNear(parent->transform().transformDirection({0, 0, 1}), {1, 0, 0});
  expectNear(parent->transform().transformVector({0, 0, 1}), {2, 0, 0});

  // Detaching keeps the world placement, so the parent's scale of 2 passes into the child's own.
  child->transform().setParent(nullptr);
  expectNear(child->transform().position(), {12, 0, 0});
  expectNear(child->transform().lossyScale(), {2, 2, 2});

  child->transform().setPosition({0, 0, 0});
  child->transform().lookAt(vec3{0, 0, -5});
  expectNear(child->transform().forward(), {0, 0, -1});
  EXPECT_THROW(parent->transform().setParent(&parent->transform()), std::invalid_argument);
}

}  // namespace
