/*
 * Tests the bookkeeping around characters: the registry that lists them and passes shots on, the
 * spawner that keeps their number within limits, and the loading of their components from scene
 * text. Objects switched off or destroyed are the recurring concern, so a frame is run wherever a
 * destruction has to complete before the next check. The registry and spawner keep separate lists,
 * and a character that dies is taken out of both.
 */
#include <gtest/gtest.h>

#include "platform/core/assets.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/npc_spawner.h"
#include "platform/packages/npc/remove_body.h"
#include "platform/packages/npc/weapon_effects.h"
#include "platform/packages/npc/dropped_weapon.h"
#include "platform/scene_file/scene_loader.h"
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
  // Nothing here calls add(); the characters have entered the registry themselves by the end of
  // this frame.
  frames(1);
  ASSERT_EQ(registry->count(), 4);
  EXPECT_EQ(registry->charactersOfFaction(2).size(), 3u);
  ASSERT_EQ(registry->charactersOfFaction(1).size(), 1u);
  EXPECT_EQ(registry->charactersOfFaction(1)[0], &friendly->gameObject());

  registry->removeAll();
  EXPECT_EQ(registry->count(), 0);
  // Destruction waits for the frame below, so the objects can still be reached here, though
  // already inactive.
  for (auto& e : enemies) EXPECT_FALSE(e->activeSelf()) << "hidden at once";
  frames(1);
  for (auto& e : enemies) EXPECT_FALSE(e) << "and destroyed";
  ASSERT_EQ(registry->keptFriends().size(), 1u);
  EXPECT_FALSE(friendly->gameObject().activeSelf());

  GameObject* back = registry->reAddFriend(nullptr, {5, 0, 5}, math::euler(0, 90, 0));
  // The very same object comes back, not a new one, so its brain keeps its settings.
  ASSERT_EQ(back, &friendly->gameObject());
  EXPECT_TRUE(back->activeSelf());
  EXPECT_EQ(registry->count(), 1);
  EXPECT_TRUE(registry->keptFriends().empty());
  // It was hidden at (-4, 0, 0). Checking after two frames shows that its agent does not pull it
  // back there.
  frames(2);
  EXPECT_NEAR(back->transform().position().x, 5, 0.05);
  EXPECT_NEAR(back->transform().position().z, 5, 0.05);
  EXPECT_TRUE(friendly->isActiveAndEnabled());
  EXPECT_EQ(registry->reAddFriend(nullptr, {}, {}), nullptr) << "nobody left to bring back";

  // The first entry goes on its own; the character stays.
  registry->add(&gunman("Gangster", {0, 0, 4})->gameObject());
  // The friend was listed before the gangster, so it is the entry that goes. Leaving the list
  // neither hides nor destroys it, and the count of 1 is the gangster.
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
  // Spawning happens on start, so the template, points and limits must be in place before the
  // object is activated.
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
  // The points are used in turn: the first character appears at x = 0, the second at 6.
  EXPECT_EQ(spawner->spawnedCharacters[1]->transform().position().x, 6) << "round the spawn points";
  auto* brain = spawner->spawnedCharacters[0]->getComponent<NPCBrain>();
  EXPECT_TRUE(brain->spawned);
  EXPECT_EQ(brain->spawner.get(), spawner);
  EXPECT_EQ(spawner->spawnCharacters(), 0) << "three alive at most";

  // Two die: the count is topped up, but only to five in all.
  for (int i = 0; i < 2; ++i) {
    GameObject* dead = spawner->spawnedCharacters[0].get();
    // Taking the character off the spawner's list moves the next one to index 0, so the second
    // pass finds a different one.
    spawner->unregister(dead);
    registry->remove(dead);
    destroy(dead);
  }
  frames(1);
  // One is left of three, so two fit under maxAlive, and 3 + 2 reaches the total of 5 exactly.
  EXPECT_EQ(spawner->spawnCharacters(), 2);
  EXPECT_EQ(spawner->spawnedTotal, 5);
  // This one is destroyed without unregister(), and the count of 2 below shows that the spawner
  // notices by itself. There is room for a third, but the total is used up.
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
  // One came on the first frame, and the intervals ending at 1 s and 2 s add two more; the extra
  // 0.05 s keeps the check clear of the boundary.
  seconds(2.05f);
  EXPECT_EQ(trickle->aliveCount(), 3);
}

}  // namespace

namespace {

TEST_F(NPCTest, LoadsFromASceneFileAndReportsBadFields) {
  // The template has to be registered before the scene text that refers to it is built.
  Assets::addTemplate("fx_blood", "templates/fx_blood.yaml", YAML::Load("name: Blood\n"));
  auto objects = scene_file::buildFromString(R"(
objects:
  - name: Gangster
    layer: 13
    components:
      - {type: NPCBrain, faction: 3, sightAngle: 90, searchMask: 10241, state: Hunt, patrolPoints: ["@wp"]}
      - type: WeaponEffects
        impacts: [{tag: HitBox, effect: "template:fx_blood"}]
      - {type: RemoveBody, enabled: false, bodyStayTime: 4}
      - {type: DroppedWeapon, weaponIndex: 6}
  - {name: Waypoint, id: wp, position: [3, 0, 3]}
)",
                                             "level.yaml");
  ASSERT_EQ(objects.size(), 2u);
  auto* brain = objects[0]->getComponent<NPCBrain>();
  ASSERT_NE(brain, nullptr);
  EXPECT_EQ(brain->faction, 3);
  EXPECT_FLOAT_EQ(brain->sightAngle, 90);
  EXPECT_EQ(brain->searchMask, 10241);
  EXPECT_EQ(brain->state, NPCState::Hunt);
  ASSERT_EQ(brain->patrolPoints.size(), 1u);
  // The waypoint is defined after the gangster that names it, so references must also resolve
  // forwards.
  EXPECT_EQ(brain->patrolPoints[0].get(), &objects[1]->transform());
  EXPECT_EQ(objects[0]->getComponent<WeaponEffects>()->impacts.at(0).tag, "HitBox");
  EXPECT_FALSE(objects[0]->getComponent<RemoveBody>()->enabled());

  try {
    scene_file::buildFromString("objects:\n  - name: X\n    components:\n      - {type: NPCBrain, state: Asleep}\n", "bad.yaml");
    // Reached only if the load did not throw, which would otherwise let the test pass unnoticed.
    ADD_FAILURE() << "a state that does not exist loads";
  } catch (const scene_file::SceneFileError& e) {
    std::string text = e.diagnostics().front().text();
    // The faulty component is on the fourth line of the text, and the message has to name file,
    // line and field.
    EXPECT_NE(text.find("bad.yaml:4"), std::string::npos) << text;
    EXPECT_NE(text.find("state"), std::string::npos) << text;
  }
}

}  // namespace

namespace {

// A shot reported by position goes to the registry the scene holds at that moment: the first
// one found is remembered between shots, and a switched-off or destroyed one is not.
TEST_F(NPCTest, ReportedShotsReachTheRegistryTheSceneHasNow) {
  bake();
  makePlayer({0, 0, -15});
  NPCBrain* civilian = gunman("Civilian", {0, 0, 0}, false, 0);
  // Added by hand so that the civilian is listed whatever its own start does.
  registry->add(&civilian->gameObject());
  frames(1);
  NPCRegistry::reportShot({3, 0, 0}, nullptr, 2);
  // Each shot comes from a new position, so a value left from an earlier report cannot pass for a
  // new one.
  EXPECT_EQ(civilian->dangerPosition(), vec3(3, 0, 0)) << "heard through the scene's registry";
  NPCRegistry::reportShot({4, 0, 0}, nullptr, 2);
  EXPECT_EQ(civilian->dangerPosition(), vec3(4, 0, 0)) << "and again through the remembered one";

  registry->gameObject().setActive(false);
  NPCRegistry::reportShot({6, 0, 0}, nullptr, 2);
  // The 4 from the previous shot remains: an unheard shot leaves the danger position alone.
  EXPECT_EQ(civilian->dangerPosition(), vec3(4, 0, 0)) << "a switched-off registry passes nothing on";
  registry->gameObject().setActive(true);

  // From here the fixture's registry pointer is stale. makePlayer() writes through it, so it must
  // not be called again in this test.
  destroy(&registry->gameObject());
  frames(1);
  NPCRegistry::reportShot({7, 0, 0}, nullptr, 2);
  EXPECT_EQ(civilian->dangerPosition(), vec3(4, 0, 0)) << "no registry, nobody hears";
  auto* next = GameObject::create("NextRegistry")->addComponent<NPCRegistry>();
  // The new registry starts without the old one's list, so the civilian has to be added again to
  // hear anything.
  next->add(&civilian->gameObject());
  NPCRegistry::reportShot({-5, 0, 0}, nullptr, 2);
  EXPECT_EQ(civilian->dangerPosition(), vec3(-5, 0, 0)) << "the scene's new registry is found";
}

}  // namespace
