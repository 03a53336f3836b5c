/*
 * Tests messages sent by name along a chain of three objects, root, mid and leaf, each with a
 * Probe that counts what it answers and keeps the last argument. The tests send from one object
 * and compare the three counts, which show who was reached.
 */
#include <gtest/gtest.h>

#include "probe.h"
#include "tests/support/engine_test.h"

using namespace platform;
using precinct_test::Probe;

namespace {

class Messages : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    registerType<Probe>();
    root = GameObject::create("root");
    mid = GameObject::create("mid", &root->transform());
    leaf = GameObject::create("leaf", &mid->transform());
    // The order root, mid, leaf fixes the order of the numbers in counts().
    for (GameObject* o : {root, mid, leaf}) probes.push_back(o->addComponent<Probe>());
  }
  std::vector<int> counts() const { return {probes[0]->received, probes[1]->received, probes[2]->received}; }
  GameObject *root, *mid, *leaf;
  std::vector<Probe*> probes;
};

TEST_F(Messages, SendUpwardsAndBroadcastReachTheirObjects) {
  mid->sendMessage("Damage", 5.0f);
  EXPECT_EQ(counts(), (std::vector<int>{0, 1, 0}));
  leaf->sendMessageUpwards("Damage", 1.0f);
  EXPECT_EQ(counts(), (std::vector<int>{1, 2, 1}));
  root->broadcastMessage("Ping");
  EXPECT_EQ(counts(), (std::vector<int>{2, 3, 2}));
  // Ping carries no argument and leaves lastArg alone, so mid still shows the 1.0 sent up from
  // leaf.
  EXPECT_EQ(std::get<float>(probes[1]->lastArg), 1.0f);
  mid->sendMessage("Damage", 3);  // an int where a float is taken converts
  EXPECT_EQ(std::get<float>(probes[1]->lastArg), 3.0f);
}

TEST_F(Messages, NobodyAnsweringIsFineAndHiddenObjectsHearNothing) {
  root->broadcastMessage("NoOneListens");
  EXPECT_EQ(logs.lines().size(), 0u);
  mid->setActive(false);
  root->broadcastMessage("Ping");
  // leaf is not hidden itself but sits under mid, so it hears nothing either.
  EXPECT_EQ(counts(), (std::vector<int>{1, 0, 0}));
}

TEST_F(Messages, WrongArgumentTypeIsALoggedErrorNotACrash) {
  mid->sendMessage("Damage", std::string("lots"));
  mid->sendMessage("Ping", 3.0f);
  // A refused call does not count as received.
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(logs.contains("expected float, got string"));
  EXPECT_TRUE(logs.contains("takes no argument"));
  frames(1);
  EXPECT_GT(probes[0]->updates, 0) << "the game goes on";
}

}  // namespace
