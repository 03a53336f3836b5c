#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/npc_spawner.h"
#include "tests/platform/packages/npc/npc_fixture.h"

using namespace platform;
using npc_test::NPCTest;

namespace {

TEST_F(NPCTest, RegistryRemovesAllButKeepsFriendsToBringBack) {
  bake();
  makePlayer({0, 0, -15});
  std::vector<Ref<GameObject>> enemies;
  for (int i = 0; i < 3; ++i) enemies.emplace_back(&gunman("Gangster", {float(i) * 2, 0, 0})->gameObject());
  NPCBrain* friendly = gunman("FriendPlayer", {-4, 0, 0}, true, 1);
  frames(1);
  ASSERT_EQ(registry->count(), 4);
  EXPECT_EQ(registry->charactersOfFaction(2).size(), 3u);
  ASSERT_EQ(registry->charactersOfFaction(1).size(), 1u);
  EXPECT_EQ(registry->charactersOfFaction(1)[0], &friendly->gameObject());

  registry->removeAll();
  EXPECT_EQ(registry->count(), 0);
  for (auto& e : enemies) EXPECT_FALSE(e->activeSelf()) << "hidden at once";
  frames(1);
  for (auto& e : enemies) EXPECT_FALSE(e) << "and destroyed";
  ASSERT_EQ(registry->keptFriends().size(), 1u);
  EXPECT_FALSE(friendly->gameObject().activeSelf());

  GameObject* back = registry->reAddFriend(nullptr, {5, 0, 5}, math::euler(0, 90, 0));
  ASSERT_EQ(back, &friendly->gameObject());
  EXPECT_TRUE(back->activeSelf());
  EXPECT_EQ(registry->count(), 1);
  EXPECT_TRUE(registry->keptFriends().empty());
  frames(2);
  EXPECT_NEAR(back->transform().position().x, 5, 0.05);
  EXPECT_NEAR(back->transform().position().z, 5, 0.05);
  EXPECT_TRUE(friendly->isActiveAndEnabled());
  EXPECT_EQ(registry->reAddFriend(nullptr, {}, {}), nullptr) << "nobody left to bring back";

  // The first entry goes on its own; the character stays.
  registry->add(&gunman("Gangster", {0, 0, 4})->gameObject());
  registry->removeFirst();
  EXPECT_EQ(registry->count(), 1);
  EXPECT_TRUE(friendly->gameObject().activeSelf());
}

TEST_F(NPCTest, SpawnerKeepsToItsLimits) {
  bake();
  Assets::addTemplate("npc_gangster", "templates/npc_gangster.yaml", YAML::Load(R"(
name: Gangster
components: [{type: NavMeshAgent}, {type: NPCBrain, wanderRadius: 0}]
)"));
  GameObject* points[2];
  for (int i = 0; i < 2; ++i) {
    points[i] = GameObject::create("Spawn point");
    points[i]->transform().setPosition({float(i) * 6, 0, 0});
  }
  GameObject* go = GameObject::create("Spawner");
  go->setActive(false);
  auto* spawner = go->addComponent<NPCSpawner>();
  spawner->characterTemplate = Assets::templ("npc_gangster");
  spawner->spawnPoints = {&points[0]->transform(), &points[1]->transform()};
  spawner->maxAlive = 3;
  spawner->totalLimit = 5;
  go->setActive(true);
  frames(1);  // spawns on start
  ASSERT_EQ(spawner->aliveCount(), 3);
  EXPECT_EQ(registry->count(), 3);
  EXPECT_EQ(spawner->spawnedCharacters[1]->transform().position().x, 6) << "round the spawn points";
  auto* brain = spawner->spawnedCharacters[0]->getComponent<NPCBrain>();
  EXPECT_TRUE(brain->spawned);
  EXPECT_EQ(brain->spawner.get(), spawner);
  EXPECT_EQ(spawner->spawnCharacters(), 0) << "three alive at most";

  // Two die: the count is topped up, but only to five in all.
  for (int i = 0; i < 2; ++i) {
    GameObject* dead = spawner->spawnedCharacters[0].get();
    spawner->unregister(dead);
    registry->remove(dead);
    destroy(dead);
  }
  frames(1);
  EXPECT_EQ(spawner->spawnCharacters(), 2);
  EXPECT_EQ(spawner->spawnedTotal, 5);
  destroy(spawner->spawnedCharacters[0].get());
  frames(1);
  EXPECT_EQ(spawner->spawnCharacters(), 0) << "the total limit holds";
  EXPECT_EQ(spawner->aliveCount(), 2);

  // With an interval it tops up one at a time.
  GameObject* slow = GameObject::create("Slow spawner");
  slow->setActive(false);
  auto* trickle = slow->addComponent<NPCSpawner>();
  trickle->characterTemplate = Assets::templ("npc_gangster");
  trickle->maxAlive = 10;
  trickle->spawnInterval = 1;
  slow->setActive(true);
  frames(1);
  EXPECT_EQ(trickle->aliveCount(), 1);
  seconds(2.05f);
  EXPECT_EQ(trickle->aliveCount(), 3);
}

}  // namespace
