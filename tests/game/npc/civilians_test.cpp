/*
 * Tests the figures around a gunfight: civilians, a helicopter, an enemy's health bar, a squad
 * hand-over and a rider's limbs. Each test builds its objects in code, acts on them by direct
 * call, message or physics contact, moves the game on with frames, steps or seconds, and then
 * reads the result. Losses, casualties and objectives are read from `level`, the counting level
 * inherited from the fight fixture, and the win or loss word from the game manager singleton.
 * Delayed effects are checked just before and just after they are due, so the waits within a test
 * add up and depend on each other.
 */
#include <gtest/gtest.h>

#include "game/npc/character_anim_script.h"
#include "game/npc/enemy_health_filler.h"
#include "game/npc/gangstaer_atv_animation.h"
#include "game/npc/helicopter_health_script.h"
#include "game/npc/squad_member_setter.h"
#include "game/state/game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/assets.h"
#include "platform/core/transform.h"
#include "platform/packages/tactical/module.h"
#include "platform/packages/tactical/squad_captain.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"
#include "platform/render/mesh_renderer.h"
#include "tests/game/npc/fight_fixture.h"

using namespace platform;
using fight_test::FightTest;

class CivilianTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    tactical::registerModule();
    // The game manager is a singleton that outlives a test, so a "Loose" left by one test would
    // satisfy the next one's check without any loss.
    game::GameManager::Instance().GameStatus.clear();
  }
  // A civilian with a body of three parts (each its own collider) and one renderer.
  game::CharacterAnimScript* civilian(vec3 at, bool instantFail = false) {
    GameObject* go = GameObject::create("Civilian");
    go->setLayer(13);
    go->transform().setPosition(at);
    auto* trigger = go->addComponent<BoxCollider>();
    // The root box is a trigger: it reports what enters it but pushes nothing. Two metres high and
    // centred at 1, it reaches from the feet to y = 2.
    trigger->isTrigger = true;
    trigger->size = {1, 2, 1};
    trigger->center = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
      GameObject* part = GameObject::create("Part", &go->transform());
      // The parts sit at heights 0.4, 0.9 and 1.4, all inside the trigger box.
      part->transform().setLocalPosition({0, 0.4f + 0.5f * i, 0});
      part->addComponent<SphereCollider>()->radius = 0.2f;
    }
    GameObject::create("Look", &go->transform())->addComponent<MeshRenderer>();
    // Added last, when the colliders and the renderer it works with are already in place.
    auto* c = go->addComponent<game::CharacterAnimScript>();
    c->instantFail = instantFail;
    return c;
  }
  // What a blast does to everything in its sphere: "Damage" to each collider's object and up.
  void blast(GameObject& root) {
    // One message goes out per collider, and those from the parts climb to the root as well. A
    // single blast therefore reaches the civilian's script four times, which is what puts its
    // count-only-once rule to the test.
    for (Collider* col : root.getComponentsInChildren<Collider>()) col->gameObject().sendMessageUpwards("Damage", Variant(150.0f));
  }
  // Hiding is read from the renderer's flag because a dead civilian's object stays in the scene.
  bool visible(game::CharacterAnimScript* c) { return c->gameObject().getComponentInChildren<MeshRenderer>()->enabled(); }
};

TEST_F(CivilianTest, ABlastCountsOneCasualtyAndTheThirdLosesTheLevelTwoAndAHalfSecondsLater) {
  game::CharacterAnimScript* a = civilian({0, 0, 5});
  game::CharacterAnimScript* b = civilian({3, 0, 5});
  game::CharacterAnimScript* c = civilian({6, 0, 5});
  blast(a->gameObject());
  EXPECT_EQ(level.casualties, 1) << "four colliders struck, one death";
  b->PlayDeathSequence();
  // Longer than the 2.5 s delay, so an empty list afterwards means no check is coming, not that it
  // is still pending.
  seconds(3);
  EXPECT_TRUE(level.levelChecks.empty()) << "two casualties are not yet a loss";
  EXPECT_FALSE(visible(a));
  c->PlayDeathSequence();
  // 2.4 s and then 0.2 s more bracket the 2.5 s delay: nothing at 2.4, both the loss and the
  // hiding by 2.6.
  seconds(2.4f);
  EXPECT_TRUE(level.levelChecks.empty());
  EXPECT_TRUE(visible(c));
  seconds(0.2f);
  // Comparing the whole vector also proves that the level was checked just once, with isFPSDeath
  // false.
  EXPECT_EQ(level.levelChecks, std::vector<bool>{false});
  EXPECT_EQ(game::GameManager::Instance().GameStatus, "Loose");
  EXPECT_FALSE(visible(c));
}

TEST_F(CivilianTest, AnInstantFailCivilianLosesAtTheFirstDeath) {
  game::CharacterAnimScript* a = civilian({0, 0, 5}, true);
  a->PlayDeathSequence();
  seconds(2.6f);
  EXPECT_EQ(level.levelChecks.size(), 1u);
  EXPECT_EQ(game::GameManager::Instance().GameStatus, "Loose");
}

TEST_F(CivilianTest, InTheFreeModeChapterDeathsShowOnTheCounterAndDropCoinsAndTheyComeBack) {
  Assets::addTemplate("coin", "templates/coin.yaml", YAML::Load("name: Coin\n"));
  // The chapter index alone sets up this case; the level's freeMode flag stays false.
  level.chapter = 3;
  // instantFail is on, so the first death would lose the level in another chapter, as the test
  // above shows. The empty levelChecks below is then due to the chapter.
  game::CharacterAnimScript* a = civilian({0, 0, 5}, true);
  a->coinPrefab = Assets::templ("coin");
  a->PlayDeathSequence();
  EXPECT_EQ(level.civilianKilledCalls, 1);
  GameObject* coin = GameObject::find("Coin");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->transform().position(), (vec3{0, 0, 5}));
  seconds(2.6f);
  EXPECT_TRUE(level.levelChecks.empty()) << "never lost in the free-mode chapter";
  EXPECT_FALSE(visible(a));
  // This brings the time since the death to 2.6 + 18.5 = 21.1 s, past the 2.5 s before hiding plus
  // the longest wait of 18 s.
  seconds(18.5f);  // back within 9 to 18 s of real time
  EXPECT_TRUE(visible(a));
  // The flag must be down again, or the second death below would not be counted.
  EXPECT_FALSE(a->deathOnce);
  a->PlayDeathSequence();
  EXPECT_EQ(level.casualties, 2) << "killed again, counted again";
  EXPECT_EQ(level.civilianKilledCalls, 2);
}

TEST_F(CivilianTest, RunOverByAVehicleOrABikeButNotByThePlayerOnFoot) {
  placePlayer({0, 0, -5});
  game::CharacterAnimScript* a = civilian({0, 0, 5});
  auto moveInto = [&](GameObject* body) {
    // Places the body at mid-height of the trigger box; the steps after it let physics notice the
    // overlap.
    body->transform().setPosition({0, 1, 5});
    steps(2);
  };
  // From z = -5 a move of 10 carries the player to z = 5, right where the civilian stands.
  player->gameObject().getComponent<CharacterMover>()->move(vec3{0, 0, 10});
  steps(2);
  EXPECT_EQ(level.casualties, 0) << "the on-foot player does not kill by contact";
  GameObject* bike = box("Bike", {0, 1, 20}, {0.5f, 1, 1.5f});
  bike->setTag("Bike");
  // Kinematic, so the bike stays where the test puts it instead of falling or being pushed. It
  // starts 15 m away, so contact begins only with moveInto.
  bike->addComponent<Rigidbody>()->setKinematic(true);
  moveInto(bike);
  EXPECT_EQ(level.casualties, 1);
  EXPECT_TRUE(a->once);
}

TEST_F(CivilianTest, HelicopterDamageDestructionAndObjectivesOnce) {
  level.objectives = 2;
  game::GameManager::Instance().CarObjectives = 1;
  GameObject* vehicle = GameObject::create("Helicopter");
  vehicle->transform().setPosition({0, 30, 0});
  GameObject* body = GameObject::create("Body", &vehicle->transform());
  body->addComponent<BoxCollider>()->size = {2, 2, 4};
  GameObject* explosion = GameObject::create("Explosion", &body->transform());
  // Inactive at first, so finding it active later proves that the script switched it on.
  explosion->setActive(false);
  auto* heli = body->addComponent<game::HelicopterHealthScript>();
  heli->Explosion = explosion;
  GameObject* flash = GameObject::create("Flash");
  flash->setActive(false);
  heli->flush = flash;
  heli->stratFlush();
  EXPECT_TRUE(flash->activeSelf());
  seconds(0.6f);
  EXPECT_FALSE(flash->activeSelf());

  heli->ApplyDamadge(150);
  frames(2);
  EXPECT_FALSE(heli->helicopterDestroy);
  // 150 points left it flying; these 50 bring the total to 200, which is enough to destroy it.
  heli->ApplyDamadge(50);
  frames(1);
  EXPECT_TRUE(heli->helicopterDestroy);
  heli->ApplyDamadge(500);
  EXPECT_FLOAT_EQ(heli->helicopterHealth, 0) << "a destroyed helicopter takes no more damage";
  EXPECT_TRUE(explosion->activeSelf());
  // The test gave the body only a collider, so a Rigidbody found here was not put there by the
  // test.
  auto* wreck = body->getComponent<Rigidbody>();
  ASSERT_TRUE(wreck);
  EXPECT_EQ(wreck->mass, 500);
  // The Ref turns false once the object is destroyed, where the raw pointer would dangle.
  Ref<GameObject> bodyRef(body);
  seconds(1);
  // It starts at y = 30, and free fall covers about 4.9 m in a second, so 29 leaves ample room.
  EXPECT_LT(body->transform().position().y, 29) << "the wreck falls";
  // 1 + 1.9 = 2.9 s after destruction both counts are untouched; 0.2 s later, at 3.1 s, each has
  // dropped by one.
  seconds(1.9f);
  EXPECT_EQ(level.objectives, 2);
  seconds(0.2f);
  EXPECT_EQ(level.objectives, 1);
  EXPECT_EQ(game::GameManager::Instance().CarObjectives, 0);
  EXPECT_EQ(level.levelChecks.size(), 1u);
  seconds(1);
  EXPECT_FALSE(bodyRef) << "the wreck goes 4 s after";
  EXPECT_EQ(level.objectives, 1);
}

TEST_F(CivilianTest, HealthBarFollowsTheShareOfHealthLeftAndFacesTheCamera) {
  GameObject* enemy = GameObject::create("Enemy");
  auto* health = enemy->addComponent<TacticalHealth>();
  GameObject* bar = GameObject::create("Bar", &enemy->transform());
  bar->transform().setLocalPosition({0, 2.2f, 0});
  GameObject* fill = GameObject::create("Fill", &bar->transform());
  auto* filler = enemy->addComponent<game::EnemyHealthFiller>();
  filler->healthFillHUD = &fill->transform();
  GameObject* view = GameObject::create("Main camera");
  view->setTag("MainCamera");
  // Level with the bar and straight along x from it, so facing the camera means a forward of
  // exactly (1, 0, 0).
  view->transform().setPosition({10, 2.2f, 0});
  view->addComponent<Camera>();
  // The filler needs a frame to take the starting health, the full mark that later shares are
  // measured against.
  frames(1);
  EXPECT_EQ(filler->starting_HP, 100);
  // No frame passes before the check: the damage itself must update the bar, here to 50 / 100 =
  // 0.5.
  health->applyDamage(50);
  EXPECT_NEAR(fill->transform().localScale().x, 0.5f, 1e-5f);
  // Writing the field bypasses applyDamage, so the bar is refreshed by hand. The share would be
  // 150 / 100 = 1.5, and the scale is held at 1.
  health->health = 150;
  filler->DamageHealthBar();
  EXPECT_FLOAT_EQ(fill->transform().localScale().x, 1) << "above full health it stays full";
  frames(1);
  EXPECT_NEAR(glm::dot(bar->transform().forward(), vec3{1, 0, 0}), 1, 1e-4f);
}

TEST_F(CivilianTest, SquadMembersAreHandedToTheCaptainWhenTheSceneLoads) {
  GameObject* boss = GameObject::create("Boss");
  auto* captain = boss->addComponent<SquadCaptain>();
  auto* a = GameObject::create("A")->addComponent<TacticalAgent>();
  auto* b = GameObject::create("B")->addComponent<TacticalAgent>();
  GameObject* setterObject = GameObject::create("Squad");
  // Kept inactive until captain and members are filled in, because the hand-over happens on
  // activation and would otherwise find them empty.
  setterObject->setActive(false);
  auto* setter = setterObject->addComponent<game::SquadMemberSetter>();
  setter->captain = captain;
  setter->squadMembers = {a, b};
  setterObject->setActive(true);
  ASSERT_EQ(captain->squadMembers.size(), 2u);
  EXPECT_EQ(captain->squadMembers[1].get(), b);
}

TEST_F(CivilianTest, TheRiderHoldsTheBarsAndFootRestsThatAreGivenAndLeavesTheRest) {
  GameObject* rider = GameObject::create("Rider");
  auto* animator = rider->addComponent<Animator>();
  auto* ik = rider->addComponent<game::GangstaerAtvAnimation>();
  GameObject* barR = GameObject::create("BarR");
  barR->transform().setPosition({0.4f, 1.1f, 0.6f});
  barR->transform().setRotation(math::euler(0, 0, 30));
  GameObject* restL = GameObject::create("RestL");
  restL->transform().setPosition({-0.3f, 0.4f, 0});
  ik->IKPoints.rightHand = &barR->transform();
  ik->IKPoints.leftFoot = &restL->transform();
  frames(1);
  ASSERT_EQ(ik->animator.get(), animator);
  // A marker value: if the script wrote a goal that has no node, it would be overwritten.
  animator->setIKPosition(AvatarIKGoal::LeftHand, {9, 9, 9});

  ik->ikActive = true;
  ik->onAnimatorIK(0);
  for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand, AvatarIKGoal::RightFoot, AvatarIKGoal::LeftFoot}) {
    // All four weights go to 1, including the two goals without a node.
    EXPECT_EQ(animator->getIKPositionWeight(g), 1);
    EXPECT_EQ(animator->getIKRotationWeight(g), 1);
  }
  EXPECT_EQ(animator->getIKPosition(AvatarIKGoal::RightHand), barR->transform().position());
  // Compared by angle, since rotations may differ by rounding and still be the same.
  EXPECT_NEAR(math::angle(animator->getIKRotation(AvatarIKGoal::RightHand), barR->transform().rotation()), 0, 1e-3f);
  EXPECT_EQ(animator->getIKPosition(AvatarIKGoal::LeftFoot), restL->transform().position());
  EXPECT_EQ(animator->getIKPosition(AvatarIKGoal::LeftHand), (vec3{9, 9, 9})) << "no node: the goal is left alone";

  ik->ikActive = false;
  // Weights stay on the animator between calls, so a goal this call does not touch keeps its 1
  // from before.
  ik->onAnimatorIK(0);
  EXPECT_EQ(animator->getIKPositionWeight(AvatarIKGoal::RightHand), 0);
  EXPECT_EQ(animator->getIKRotationWeight(AvatarIKGoal::RightHand), 0);
  EXPECT_EQ(animator->getIKPositionWeight(AvatarIKGoal::LeftFoot), 1) << "only the right hand lets go";
}

