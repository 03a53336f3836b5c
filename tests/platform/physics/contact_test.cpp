/*
 * Checks which contact callbacks physics sends, to which side and on which step. A logging
 * behaviour is put on one or both objects of a pair and turns each callback into a line of text.
 * The tests then move, hide, disable, destroy or launch an object, advance the physics and count
 * lines by their beginnings. Triggers are covered first, then solid collisions, then pairs and
 * layers told to ignore each other.
 */
#include <gtest/gtest.h>

#include "platform/physics/physics_world.h"
#include "tests/platform/physics/physics_test_support.h"

using namespace platform;
using precinct_test::PhysicsTest;

namespace {

// Writes down every contact callback with the physics step it came in.
struct ContactLog final : Behaviour {
  std::vector<std::string> calls;
  // Both of these are written on CollisionEnter only, so they keep the values of the latest impact
  // while Stay callbacks go on.
  vec3 lastRelativeVelocity{0};
  std::size_t lastContacts = 0;
  void note(const char* what, Collider& c) {
    // An entry reads like "TriggerEnter Walker @3": callback, the other object's name, then the
    // step count.
    calls.push_back(std::string(what) + " " + c.gameObject().name() + " @" + std::to_string(PhysicsWorld::current().stepCount()));
  }
  void onTriggerEnter(Collider& c) override { note("TriggerEnter", c); }
  void onTriggerStay(Collider& c) override { note("TriggerStay", c); }
  void onTriggerExit(Collider& c) override { note("TriggerExit", c); }
  void onCollisionEnter(Collision& c) override {
    note("CollisionEnter", *c.collider);
    lastRelativeVelocity = c.relativeVelocity;
    lastContacts = c.contacts.size();
  }
  void onCollisionStay(Collision& c) override { note("CollisionStay", *c.collider); }
  void onCollisionExit(Collision& c) override { note("CollisionExit", *c.collider); }
  // Matching by prefix leaves the step number out, and the name too if the caller gives just the
  // callback: "TriggerStay" counts stays with any object.
  int count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](auto& s) { return s.starts_with(prefix); }));
  }
};

class ContactTest : public PhysicsTest {
 protected:
  // A kinematic body that code walks through a trigger, one physics step at a time.
  GameObject* walker(vec3 at) {
    GameObject* w = box("Walker", at, vec3(1));
    w->addComponent<Rigidbody>()->setKinematic(true);
    return w;
  }
};

TEST_F(ContactTest, TriggersReportEnterStayEveryStepAndExitOnBothSides) {
  GameObject* zone = trigger("Bay", {0, 0, 0}, vec3(2));
  auto* bay = zone->addComponent<ContactLog>();
  GameObject* car = walker({-5, 0, 0});
  auto* driver = car->addComponent<ContactLog>();
  // Two steps pass with the car outside, so the first step after it is moved in is number 3, the
  // one the log entries must carry.
  steps(2);
  car->transform().setPosition({0, 0, 0});
  steps(3);
  // Stay comes on every step inside, the entering one included: "the third step inside" is the
  // third stay.
  ASSERT_EQ(bay->count("TriggerEnter Walker"), 1);
  EXPECT_EQ(bay->count("TriggerStay Walker"), 3);
  EXPECT_EQ(bay->calls[0], "TriggerEnter Walker @3");
  EXPECT_EQ(bay->calls[1], "TriggerStay Walker @3");
  EXPECT_EQ(driver->count("TriggerEnter Bay"), 1);
  car->transform().setPosition({5, 0, 0});
  steps(2);
  EXPECT_EQ(bay->count("TriggerExit Walker"), 1);
  EXPECT_EQ(bay->count("TriggerStay"), 3);
  EXPECT_EQ(driver->count("TriggerExit Bay"), 1);
}

// The wall overlaps the zone but is given no Rigidbody, unlike the walker, and so must cause no
// callback.
TEST_F(ContactTest, StaticCollidersDoNotReportToTriggers) {
  GameObject* zone = trigger("Zone", {0, 0, 0}, vec3(2));
  auto* log = zone->addComponent<ContactLog>();
  box("Wall", {0, 0, 0}, vec3(1));
  steps(3);
  EXPECT_TRUE(log->calls.empty());
}

TEST_F(ContactTest, HidingDisablingOrDestroyingAnObjectInsideEndsItsContactsAtOnce) {
  enum Way { Hide, Disable, Destroy };
  for (Way way : {Hide, Disable, Destroy}) {
    bool destroyIt = way == Destroy;
    GameObject* zone = trigger("Zone", {0, 0, 0}, vec3(2));
    auto* log = zone->addComponent<ContactLog>();
    GameObject* w = walker({0, 0, 0});
    steps(2);
    ASSERT_EQ(log->count("TriggerEnter"), 1);
    if (way == Destroy) destroy(w);
    else if (way == Hide) w->setActive(false);
    else w->getComponent<BoxCollider>()->setEnabled(false);
    frames(1);
    EXPECT_EQ(log->count("TriggerExit Walker"), 1) << way;
    // The count is taken after the exit, so any stay sent by the next two steps would show as a
    // difference.
    int stays = log->count("TriggerStay");
    steps(2);
    EXPECT_EQ(log->count("TriggerStay"), stays);
    EXPECT_EQ(log->count("TriggerExit"), 1);
    destroy(zone);
    // In the Destroy round the walker has already been destroyed, so it must not be destroyed a
    // second time here.
    if (!destroyIt) destroy(w);
    frames(1);
  }
}

TEST_F(ContactTest, HidingTheTriggerEndsTheContactForTheBodyInside) {
  GameObject* zone = trigger("Zone", {0, 0, 0}, vec3(2));
  GameObject* w = walker({0, 0, 0});
  auto* log = w->addComponent<ContactLog>();
  steps(2);
  zone->setActive(false);
  // No step or frame has run since the zone was hidden, so the exit must be sent from within
  // setActive itself.
  EXPECT_EQ(log->count("TriggerExit Zone"), 1);
  zone->setActive(true);
  steps(1);
  EXPECT_EQ(log->count("TriggerEnter Zone"), 2) << "shown again, it is entered again";
}

TEST_F(ContactTest, CollisionsReportEnterStayExitWithRelativeVelocityAndContacts) {
  GameObject* floor = ground();
  auto* floorLog = floor->addComponent<ContactLog>();
  GameObject* b = ball("Ball", {0, 0.9f, 0});
  auto* ballLog = b->addComponent<ContactLog>();
  steps(30);
  ASSERT_EQ(ballLog->count("CollisionEnter Ground"), 1);
  EXPECT_EQ(floorLog->count("CollisionEnter Ball"), 1);
  EXPECT_GT(ballLog->count("CollisionStay Ground"), 5);
  EXPECT_GT(ballLog->lastContacts, 0u);
  // The ground seen from the falling ball comes up at it.
  EXPECT_GT(ballLog->lastRelativeVelocity.y, 0.5f);
  // Each side gets the other's velocity relative to its own, so the same impact has opposite signs
  // in the two logs.
  EXPECT_LT(floorLog->lastRelativeVelocity.y, -0.5f);
  // Ten steps of 0.02 s at 10 m/s carry the ball nearly 2 m up, well clear of the ground.
  b->getComponent<Rigidbody>()->setVelocity({0, 10, 0});
  steps(10);
  EXPECT_EQ(ballLog->count("CollisionExit Ground"), 1);
}

// A ignores one particular collider, while B is kept off by its layer. They start 3 m apart so
// that they do not affect each other.
TEST_F(ContactTest, IgnoredPairsAndLayersDoNotTouch) {
  GameObject* floor = ground();
  GameObject* a = ball("A", {0, 2, 0});
  GameObject* b = ball("B", {3, 2, 0});
  b->setLayer(5);
  Physics::ignoreCollision(*a->getComponent<Collider>(), *floor->getComponent<Collider>());
  Physics::ignoreLayerCollision(5, 0);
  // Sixty steps are 1.2 s, time for a free fall of about 7 m from a height of 2 m, so -1 is passed
  // with plenty to spare.
  steps(60);
  EXPECT_LT(a->transform().position().y, -1) << "fell through the ground it ignores";
  EXPECT_LT(b->transform().position().y, -1) << "fell through a layer it does not meet";
  EXPECT_TRUE(Physics::getIgnoreCollision(*a->getComponent<Collider>(), *floor->getComponent<Collider>()));
}

}  // namespace
