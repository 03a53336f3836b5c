/*
 * Drives characters through damage, death and the slow-motion finale, and reads the results from
 * the characters, the clock and the counters of the fixture's level. Hits go straight into
 * ApplyDamage, either with chosen amounts or through a helper that takes exactly the health left.
 * A death raises the kill count, and a ragdoll death also lowers the objectives. The kill that
 * reaches the level's target starts the finale, which changes the time scale and ends by asking
 * the level for one check.
 */
#include <gtest/gtest.h>

#include "game/npc/last_kill_finale.h"
#include "platform/anim/ragdoll.h"
#include "platform/core/assets.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/remove_body.h"
#include "platform/packages/shooter/weapon_set.h"
#include "tests/game/npc/fight_fixture.h"

using namespace platform;
using fight_test::FightTest;

namespace {
// Deals exactly the remaining hit points, which is enough to kill; on a character already at zero
// it is a hit for nothing. The third argument is a point five units back along the hit, so a
// character at x = 0 struck along +x gets x = -5.
void kill(game::CharacterDamage& c, vec3 dir = {1, 0, 0}, Rigidbody* part = nullptr, bool byPlayer = true) {
  c.ApplyDamage(c.hitPoints, dir, c.transform().position() - dir * 5.0f, nullptr, byPlayer, false, part, 0);
}
}  // namespace

TEST_F(FightTest, HealthBackStabAndRetaliation) {
  placePlayer();
  game::CharacterDamage* c = character("Gangster", {0, 0, 5}, 0);
  c->ApplyDamage(40, {}, {}, nullptr, true, false, nullptr, 0);
  EXPECT_FLOAT_EQ(c->hitPoints, 60);
  c->ApplyDamage(60, {}, {}, nullptr, true, false, nullptr, 0);
  EXPECT_FLOAT_EQ(c->hitPoints, 0) << "a hit for exactly what is left kills";
  EXPECT_EQ(level.killedCount, 1);
  c->ApplyDamage(10, {}, {}, nullptr, true, false, nullptr, 0);
  EXPECT_EQ(level.killedCount, 1) << "the dead take no hits";

  // A back-stab: the player behind it with a melee swing going counts 32 times.
  game::CharacterDamage* d = character("Guard", {2, 0, 5}, 0);
  auto* brain = d->gameObject().addComponent<NPCBrain>();
  brain->playerObj = &player->gameObject();
  d->AIComponent = brain;
  brain->setEnabled(false);
  brain->playerIsBehind = true;
  weapons->melee();
  // The 32-fold damage needs a swing in progress, so melee() has to come before the hit.
  ASSERT_GT(weapons->meleeSwingDelay(), 0);
  // 4 * 32 = 128 against 100 health leaves -28: hit points are not clamped at zero.
  d->ApplyDamage(4, {}, {}, nullptr, true, false, nullptr, 0);
  EXPECT_FLOAT_EQ(d->hitPoints, 100 - 128);
  EXPECT_EQ(level.killedCount, 2);
  EXPECT_TRUE(player->inBulletTime()) << "sloMoBackstab";
}

// The victim's health runs 100, 66, 65, 64, 63, 62. The rival's first hit is ignored at 65, the
// next two hits come from a friend and a blast, and only the rival's last one makes the victim
// turn.
TEST_F(FightTest, RetaliationOnlyOnceBadlyHurtAndNeverOnItsOwnFaction) {
  placePlayer();
  auto armed = [&](const char* name, vec3 at, int faction) {
    game::CharacterDamage* c = character(name, at, 0);
    auto* brain = c->gameObject().addComponent<NPCBrain>();
    brain->faction = faction;
    brain->playerObj = &player->gameObject();
    brain->setEnabled(false);
    c->AIComponent = brain;
    return c;
  };
  game::CharacterDamage* victim = armed("Victim", {0, 0, 5}, 2);
  game::CharacterDamage* friendOf = armed("Friend", {3, 0, 5}, 2);
  game::CharacterDamage* rival = armed("Rival", {-3, 0, 5}, 3);
  NPCBrain& ai = *victim->AIComponent;

  victim->ApplyDamage(34, {}, {}, &friendOf->transform(), false, false, nullptr, 0);
  victim->ApplyDamage(1, {}, {}, &rival->transform(), false, false, nullptr, 0);
  EXPECT_FALSE(ai.alreadyDamaged) << "at 66 % and 65 % of full health it does not strike back";
  victim->ApplyDamage(1, {}, {}, &friendOf->transform(), false, false, nullptr, 0);
  EXPECT_FALSE(ai.alreadyDamaged) << "its own faction never makes it turn";
  victim->ApplyDamage(1, {}, {}, &rival->transform(), true, true, nullptr, 0);
  EXPECT_FALSE(ai.alreadyDamaged) << "nor does a blast";
  victim->ApplyDamage(1, {}, {}, &rival->transform(), false, false, nullptr, 0);
  EXPECT_TRUE(ai.alreadyDamaged);
  EXPECT_EQ(ai.target.get(), &rival->transform());
  EXPECT_EQ(ai.targetAI.get(), rival->AIComponent.get());

  game::CharacterDamage* shot = armed("Shot", {0, 0, 8}, 2);
  // This leaves 60, already below the 65 at which the victim above still held back, so the
  // following hit of 1 must be answered.
  shot->ApplyDamage(40, {}, {}, &player->transform(), true, false, nullptr, 0);
  shot->ApplyDamage(1, {}, {}, &player->transform(), true, false, nullptr, 0);
  EXPECT_EQ(shot->AIComponent->target.get(), &player->transform());
  EXPECT_TRUE(shot->AIComponent->playerAttacked);
  EXPECT_NEAR(shot->AIComponent->targetEyeHeight, 0.25f * shot->AIComponent->playerCapsuleHeight(), 1e-5f);
}

TEST_F(FightTest, ARagdollDeathGoesLimpAlongTheHitDropsTheGunAndIsClearedAway) {
  // The template has to be registered before Assets::templ asks for it by name further down.
  Assets::addTemplate("gun_pickup", "templates/gun_pickup.yaml",
                      YAML::Load("name: Dropped gun\ncomponents:\n- {type: BoxCollider, size: [0.1, 0.1, 0.5]}\n"));
  placePlayer();
  level.objectives = 5;
  game::CharacterDamage* c = character("Gangster", {0, 0, 6}, 3);
  GameObject* gun = GameObject::create("Gun", &c->transform());
  gun->transform().setLocalPosition({0.3f, 1.2f, 0.2f});
  c->gunObj = &gun->transform();
  c->gunItem = Assets::templ("gun_pickup");
  c->removeBody = true;
  auto* remover = c->gameObject().addComponent<RemoveBody>();
  c->gameObject().setActive(false);
  c->gameObject().setActive(true);  // shown again: the remover waits for the death
  frames(2);
  // The last argument of character() sets how many ragdoll bodies it gets. Three or two give a
  // ragdoll death in these tests; one or none does not.
  ASSERT_EQ(c->bodies.size(), 3u);
  EXPECT_TRUE(c->bodies[0]->isKinematic()) << "animated until it dies";
  EXPECT_FALSE(remover->enabled());

  Rigidbody* chest = c->bodies[0].get();
  vec3 before = chest->transform().position();
  // A Ref turns false once its object is destroyed, so it can still be tested after the body is
  // removed, when a plain pointer would dangle.
  Ref<GameObject> body(&c->gameObject());
  kill(*c, {1, 0, 0}, chest);
  EXPECT_TRUE(c->ragdollActive);
  EXPECT_EQ(level.objectives, 4);
  steps(10);
  EXPECT_FALSE(chest->isKinematic());
  vec3 moved = chest->transform().position() - before;
  EXPECT_GT(moved.x, 0.02f) << "pushed along the hit";
  EXPECT_GT(moved.x, std::fabs(moved.z));
  ASSERT_TRUE(c->gunInst);
  EXPECT_FALSE(gun->activeSelf()) << "the held gun is hidden";
  EXPECT_NEAR(glm::distance(c->gunInst->transform().position(), gun->transform().position() + vec3{0, 0, 0.45f}), 0, 0.05f);
  // The character is dead but not yet removed, so this second call still reaches a live object and
  // must change no counter.
  kill(*c);
  EXPECT_EQ(level.objectives, 4) << "counted against the objectives once";
  EXPECT_TRUE(remover->enabled());
  seconds(3.2f);
  EXPECT_FALSE(body) << "gone after bodyStayTime";
}

TEST_F(FightTest, ADeathWithoutARagdollLeavesTheDeadBodyOrStaysWhereItFell) {
  Assets::addTemplate("dead_body", "templates/dead_body.yaml",
                      YAML::Load("name: Dead\nchildren:\n- name: Chest\n  components: [{type: BoxCollider}, {type: Rigidbody}]\n"));
  placePlayer();
  game::CharacterDamage* stays = character("Stays", {0, 0, 6}, 1);
  Ref<GameObject> staysRef(&stays->gameObject());
  kill(*stays);
  frames(3);
  EXPECT_TRUE(staysRef);
  EXPECT_EQ(level.killedCount, 1);
  EXPECT_EQ(level.objectives, 3) << "a death without a ragdoll is not counted against the objectives";

  game::CharacterDamage* c = character("Swapped", {2, 0, 6}, 0);
  // The chest sits on the vertical axis, so the quarter turn leaves it at (2, 1.3, 6) and only
  // swings the forward direction from +z to +x. Position and rotation are thus checked separately.
  c->transform().setRotation(math::euler(0, 90, 0));
  GameObject* chest = GameObject::create("Chest", &c->transform());
  chest->transform().setLocalPosition({0, 1.3f, 0});
  c->deadReplacement = Assets::templ("dead_body");
  Ref<GameObject> ref(&c->gameObject());
  kill(*c, {0, 0, 1});
  // The replacement exists as soon as the kill returns. Its pose is compared before any physics
  // step, because the hit then throws the chest along +z.
  GameObject* dead = GameObject::find("Dead");
  ASSERT_TRUE(dead);
  Transform* deadChest = dead->transform().find("Chest");
  EXPECT_NEAR(glm::distance(deadChest->position(), vec3{2, 1.3f, 6}), 0, 1e-4f) << "the dead body takes the live pose by bone names";
  EXPECT_NEAR(glm::distance(dead->transform().rotation() * math::kForward, vec3{1, 0, 0}), 0, 1e-4f);
  steps(3);
  EXPECT_FALSE(ref) << "the live character is gone";
  EXPECT_GT(deadChest->position().z, 6.1f) << "its chest thrown away from the attacker";
}

TEST_F(FightTest, TheLastKillPlaysTheFinaleOnceWithItsTimeScalesOnRealTime) {
  placePlayer();
  level.kills = 2;
  level.objectives = 1;  // the ragdoll death of the target kill is the level's last objective
  level.fpsCamera = camera;
  game::CharacterDamage* first = character("First", {0, 0, 6}, 0);
  game::CharacterDamage* last = character("Last", {2, 0, 6}, 2);
  game::CharacterDamage* late = character("Late", {-2, 0, 6}, 0);
  kill(*first);
  EXPECT_FALSE(game::LastKillFinale::running());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);

  // The finale is timed on the unscaled clock, so its start is taken from there and frames are
  // counted at 60 per second: 68 frames are 1.13 s, 74 are 1.23 s, 248 are 4.13 s and 256 are 4.27
  // s. These bracket the changes at 1.2 s and 4.2 s.
  float start = Time::unscaledTime();
  kill(*last);
  EXPECT_EQ(last->bodyStayTime, 4);
  ASSERT_TRUE(game::LastKillFinale::running());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
  // The physics step shrinks with the slow motion to 0.001 s, but during the fast forward it is
  // back at 0.02 s and not tripled.
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f * 0.05f);
  frames(30);
  kill(*late);  // a kill beyond the target during the finale changes nothing
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
  frames(38);  // 1.13 s of real time
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.05f);
  frames(6);
  EXPECT_FLOAT_EQ(Time::timeScale(), 3) << "fast forward after 1.2 s of real time";
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(player->gameObject().activeSelf());
  frames(174);  // 4.15 s in all
  EXPECT_FLOAT_EQ(Time::timeScale(), 3);
  frames(8);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(player->gameObject().activeSelf()) << "the on-foot rig is put away";
  EXPECT_EQ(camera->depth, 20);
  frames(2);
  ASSERT_EQ(level.levelChecks.size(), 1u);
  EXPECT_FALSE(level.levelChecks[0]);
  EXPECT_NEAR(level.levelCheckRealTimes[0] - start, 4.2f, 0.05f);
  EXPECT_FALSE(game::LastKillFinale::running());
  // Two more seconds pass to show that the check is asked for only once.
  frames(120);
  EXPECT_EQ(level.levelChecks.size(), 1u);
}

// A level whose kill target comes before its last objective (the bomb still to reach): the finale
// plays and asks for the check, but the officer is not put away, or nobody could play on.
TEST_F(FightTest, TheFinaleLeavesTheRigOutWhileObjectivesRemain) {
  placePlayer();
  level.kills = 1;
  level.objectives = 2;
  level.fpsCamera = camera;
  // With no ragdoll bodies this death leaves the objectives at 2, so some remain when the finale
  // ends.
  game::CharacterDamage* c = character("Guard", {0, 0, 6}, 0);
  kill(*c);
  ASSERT_TRUE(game::LastKillFinale::running());
  // Five seconds, well past the 4.2 s the finale takes.
  frames(60 * 5);
  EXPECT_FALSE(game::LastKillFinale::running());
  EXPECT_EQ(level.levelChecks.size(), 1u);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_TRUE(player->gameObject().activeSelf()) << "the officer plays on";
  EXPECT_NE(camera->depth, 20);
}

TEST_F(FightTest, NoFinaleInAFreeModeChapter) {
  placePlayer();
  level.kills = 1;
  level.freeMode = true;
  game::CharacterDamage* c = character("Only", {0, 0, 6}, 0);
  kill(*c);
  // The longer body stay is still applied, so reaching the kill target has its effect on the body
  // even though free mode skips the finale and its time scales.
  EXPECT_EQ(c->bodyStayTime, 4);
  EXPECT_FALSE(game::LastKillFinale::running());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}
