/*
 * Tests the blast object: which bodies it pushes, which objects it tells about damage and about
 * who fired, and how long it lives. A listener component counts the messages, and the blast helper
 * creates the object whose effect shows once the physics has stepped. The second test destroys a
 * struck object in the middle of the blast to see that the others are still told.
 */
#include <gtest/gtest.h>

#include "game/npc/explosion_force.h"
#include "game/npc/module.h"
#include "platform/core/transform.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;

namespace {

// Counts what the blast tells an object.
class BlastListener final : public Behaviour {
 public:
  float damage = 0;
  // Counted apart from the sum, so one hit of 150 can be told from two of 75.
  int damages = 0;
  bool byPlayer = false;
  int told = 0;
  void Damage(float amount) {
    damage += amount;
    ++damages;
  }
  void HasPlayerFiredGrenade(bool p) {
    byPlayer = p;
    ++told;
  }
  static void describe(Describe<BlastListener>& d) {
    // Messages find their handler by these strings, so they must match the names the blast sends.
    d.method("Damage", &BlastListener::Damage).method("HasPlayerFiredGrenade", &BlastListener::HasPlayerFiredGrenade);
  }
};

class ExplosionForceTest : public precinct_test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    game::npc::registerModule();
    registerType<BlastListener>("BlastListener");
  }
  game::explosionForce* blast(vec3 at, bool byPlayer) {
    GameObject* go = GameObject::create("Blast");
    go->transform().setPosition(at);
    auto* b = go->addComponent<game::explosionForce>();
    // Set after the component is added, so these fields must be in place before the caller's next
    // step.
    b->isPlayerFired = byPlayer;
    b->myrotation = {0, 90, 0};
    return b;
  }
};

TEST_F(ExplosionForceTest, PushesLooseBodiesAndTellsEverythingInItsSphere) {
  GameObject* nearBall = ball("Near", {2, 0, 0}, 0.5f, 1);
  GameObject* farBall = ball("Far", {8, 0, 0}, 0.5f, 1);
  // Without gravity any vertical speed comes from the blast alone, and the far ball's speed stays
  // exactly 0.
  for (GameObject* b : {nearBall, farBall}) b->getComponent<Rigidbody>()->useGravity = false;
  // A static post with its listener on the parent: the messages go up the chain.
  GameObject* parent = GameObject::create("Squad");
  auto* heard = parent->addComponent<BlastListener>();
  GameObject* post = box("Post", {0, 0, 3}, {0.5f, 2, 0.5f});
  post->transform().setParent(&parent->transform());
  auto* farHeard = farBall->addComponent<BlastListener>();
  steps(1);

  // Held as a Ref so that the test can ask after the blast has destroyed itself.
  Ref<GameObject> b(&blast({0, 0, 0}, true)->gameObject());
  steps(3);
  vec3 v = nearBall->getComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.x, 0.1f) << "away from the centre";
  EXPECT_GT(v.y, 0.1f) << "and lifted: the upward modifier moves the centre down";
  EXPECT_FLOAT_EQ(glm::length(farBall->getComponent<Rigidbody>()->velocity()), 0) << "outside the radius";
  EXPECT_EQ(heard->damages, 1);
  EXPECT_FLOAT_EQ(heard->damage, 150);
  EXPECT_EQ(heard->told, 1);
  EXPECT_TRUE(heard->byPlayer);
  EXPECT_EQ(farHeard->damages, 0);
  // The yaw comes from myrotation, which the helper sets to 90 degrees.
  EXPECT_NEAR(b->transform().eulerAngles().y, 90, 1e-3f);
  // It is gone after its five seconds.
  frames(4 * 60);
  EXPECT_TRUE(b);
  // With the 240 frames before it this makes 300, five seconds at 60 a second, on top of the steps
  // already run.
  frames(60);
  EXPECT_FALSE(b);
}

TEST_F(ExplosionForceTest, AHandlerThatDestroysItsObjectDoesNotStopTheRest) {
  struct Fragile final : public Behaviour {
    // Destroys its own object while the blast is still delivering messages.
    void Damage(float) { destroy(&gameObject()); }
    static void describe(Describe<Fragile>& d) { d.method("Damage", &Fragile::Damage); }
  };
  registerType<Fragile>("Fragile");
  GameObject* a = box("A", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
  a->addComponent<Fragile>();
  // As far from the centre as A but on the other side, so both are struck by the same blast.
  GameObject* c = box("C", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto* heard = c->addComponent<BlastListener>();
  steps(1);
  blast({0, 0, 0}, false);
  steps(2);
  EXPECT_EQ(GameObject::find("A"), nullptr);
  EXPECT_EQ(heard->damages, 1);
  EXPECT_EQ(heard->told, 1);
  EXPECT_FALSE(heard->byPlayer);
}

}  // namespace
