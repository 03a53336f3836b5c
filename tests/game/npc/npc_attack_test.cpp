/*
 * Puts a gunman and a player in the fight scene and checks how the gunman's shots are paced,
 * aimed, dealt out as damage and heard by others. FireOneShot acts at once, so the tests read
 * targetPos, hitObject and damageAmt straight after it, while Fire starts a burst that runs on
 * over the following frames and is followed through shootStartTime. Where a collider is put in the
 * line of fire, a physics step runs before the shot.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/weapon_effects.h"
#include "platform/packages/shooter/lean_collider.h"
#include "tests/game/npc/fight_fixture.h"

using namespace platform;
using fight_test::FightTest;

class AttackTest : public FightTest {
 protected:
  // Runs frames for `s` seconds of game time, noting each new shot's game time.
  std::vector<float> shotTimes(game::NPCAttack& a, float s) {
    std::vector<float> times;
    // Starting from the present value leaves out a shot fired before this call. A frame adds at
    // most one entry, since the time is looked at once per frame.
    float last = a.shootStartTime;
    for (int i = 0; i < static_cast<int>(s * 60); ++i) {
      frames(1);
      if (a.shootStartTime != last) times.push_back(last = a.shootStartTime);
    }
    return times;
  }
  std::vector<float> burst(game::NPCAttack& a, float s) {
    // Fire shoots its first round at once, so that time is already in shootStartTime and goes in
    // by hand; shotTimes then picks up from it. The result has at least one entry even when Fire
    // does nothing, so this helper cannot show that no shot was fired.
    a.Fire();
    std::vector<float> times{a.shootStartTime};
    std::vector<float> more = shotTimes(a, s);
    times.insert(times.end(), more.begin(), more.end());
    return times;
  }
};

TEST_F(AttackTest, OneFireStartsABurstOfItsCountAtTheFireRateWhileTheTargetIsValid) {
  placePlayer();
  game::NPCAttack* a = gunman({0, 0, 10});
  a->inaccuracy = 0;
  float health = player->hitPoints;
  std::vector<float> times = burst(*a, 1);
  ASSERT_EQ(times.size(), 3u) << "burstShots 3, randomShots 0";
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.097f - 1e-4f);
  EXPECT_TRUE(a->doneShooting);
  EXPECT_EQ(a->shotsFired, 0);
  // Each hit deals 10 to 20.
  EXPECT_GE(health - player->hitPoints, 30);
  EXPECT_LE(health - player->hitPoints, 60);
  player->hitPoints = player->maxHitPoints = 1e6f;  // alive for the bursts below

  // With random extras the burst is 3 + a whole number in [0, 3); a lost target ends it early.
  a->randomShots = 3;
  std::vector<std::size_t> counts;
  // One second outlasts the longest burst: five shots have four gaps of about 0.1 s, so 0.4 s, and
  // no burst runs into the next.
  for (int i = 0; i < 12; ++i) counts.push_back(burst(*a, 1).size());
  for (std::size_t c : counts) EXPECT_TRUE(c >= 3 && c <= 5) << c;
  EXPECT_NE(std::count(counts.begin(), counts.end(), counts[0]), static_cast<long>(counts.size())) << "the extra is drawn";
  a->AIComponent->target = nullptr;
  EXPECT_EQ(burst(*a, 1).size(), 1u) << "the first shot goes, then the burst ends without a target";

  a->AIComponent->target = &player->transform();
  a->reloading = true;
  a->Fire();
  EXPECT_TRUE(shotTimes(*a, 1).empty()) << "reloading holds all fire";
}

TEST_F(AttackTest, AimPointByDistanceStanceAndInaccuracy) {
  placePlayer();
  const vec3 seen = player->transform().position();
  game::NPCAttack* a = gunman({0, 0, 10});
  NPCBrain& ai = *a->AIComponent;
  ai.targetEyeHeight = 1.5f;
  a->inaccuracy = 0;
  a->FireOneShot();
  EXPECT_NEAR(glm::distance(a->targetPos, seen + vec3{0, 1.5f, 0}), 0, 1e-4f) << "a standing player at eye height";
  EXPECT_NEAR(a->rayOrigin.y, ai.eyeHeight, 1e-4f);

  // The stance change takes time, hence the half second before the shot. The last seen point is
  // then set by hand so that the expected aim point is known exactly.
  player->input.crouchHold = true;
  seconds(0.5f);
  ai.lastSeenTargetPos = player->transform().position();
  a->FireOneShot();
  EXPECT_NEAR(glm::distance(a->targetPos, ai.lastSeenTargetPos), 0, 1e-4f) << "a crouched player at the last seen point";
  player->input.crouchHold = false;
  seconds(0.5f);

  a->inaccuracy = 0.5f;
  // At 2 m the gunman is inside the 2.5 m limit, so the aim point is the last seen point itself.
  // That allows an exact comparison even with inaccuracy at 0.5.
  a->transform().setPosition(seen + vec3{0, 0, 2});
  ai.lastSeenTargetPos = seen;
  for (int i = 0; i < 20; ++i) {
    a->FireOneShot();
    ASSERT_EQ(a->targetPos, seen) << "within 2.5 m: no jitter, no lift";
  }

  a->transform().setPosition({0, 0, 10});
  vec3 lo{1e9f}, hi{-1e9f};
  for (int i = 0; i < 200; ++i) {
    a->FireOneShot();
    vec3 off = a->targetPos - (seen + vec3{0, 1.5f, 0});
    lo = glm::min(lo, off);
    hi = glm::max(hi, off);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GE(lo[axis], -0.5f - 1e-4f);
    EXPECT_LE(hi[axis], 0.5f + 1e-4f);
    // With jitter of up to 0.5 either way the full spread is 1.0. Over 200 shots more than 0.8 of
    // it should be covered, so an axis left without jitter fails.
    EXPECT_GT(hi[axis] - lo[axis], 0.8f) << "each axis jitters on its own, axis " << axis;
  }
}

TEST_F(AttackTest, HitsAreDealtOutByTheStruckLayer) {
  Assets::addTemplate("mark", "templates/mark.yaml", YAML::Load("name: Mark\n"));
  placePlayer();
  game::NPCAttack* a = gunman({20, 0, 0});
  a->inaccuracy = 0;
  auto* fx = a->gameObject().addComponent<WeaponEffects>();
  fx->impacts = {{"", Assets::templ("mark")}};
  a->WeaponEffectsComponent = fx;

  // Something in the way of each row's shot, 5 m from the gunman towards the player.
  struct Row {
    int layer;
    bool damages, marks;
  };
  // Layer, then whether damage is dealt and whether an impact mark is left. Layer 7 takes a mark
  // without damage, and layer 20 passes the damage to the player without a mark.
  const Row rows[] = {{0, true, true}, {7, false, true}, {13, true, true}, {20, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layer);
    GameObject* thing = target("Thing", {15, 1.5f, 0}, {0.5f, 3, 3}, row.layer);
    game::CharacterDamage* character = nullptr;
    if (row.layer == 13) character = thing->addComponent<game::CharacterDamage>();
    if (row.layer == 20) {
      thing->transform().setParent(&player->transform());
      thing->addComponent<LeanCollider>();
    }
    steps(1);
    float health = player->hitPoints;
    auto* counter = thing->getComponent<DamageCounter>();
    a->FireOneShot();
    EXPECT_TRUE(a->hitObject);
    EXPECT_GE(a->damageAmt, 10);
    EXPECT_LE(a->damageAmt, 20);
    // Damage lands in a different place by layer: the character's own hit points, which start at
    // 100, the player's health through the lean collider, or the counter on the box.
    float dealt = row.layer == 13 ? 100 - character->hitPoints
                  : row.layer == 20 ? health - player->hitPoints
                                    : counter->totalDamage;
    EXPECT_FLOAT_EQ(dealt, row.damages ? a->damageAmt : 0);
    EXPECT_EQ(thing->transform().childCount() > 0, row.marks) << "the impact mark sits on what was struck";
    destroy(thing);
    frames(1);
  }

  // The player's own body, with nothing in the way: hurt, no mark.
  float health = player->hitPoints;
  a->FireOneShot();
  EXPECT_TRUE(a->hitObject);
  EXPECT_FLOAT_EQ(health - player->hitPoints, a->damageAmt);
  EXPECT_EQ(player->transform().childCount(), 2) << "view and lean only";

  // A ray that strikes only the gunman itself, or nothing, still counts as a shot.
  a->AIComponent->lastSeenTargetPos = {40, 0, 0};
  // The aim point at x = 40 lies beyond the gunman at x = 20, away from the player, so the ray
  // does not meet him.
  int fired = a->shotsFired;
  a->FireOneShot();
  EXPECT_FALSE(a->hitObject);
  EXPECT_EQ(a->shotsFired, fired + 1);
}

// Trigger volumes are not bodies: the mount zone the officer carries round him (as the gameplay
// rig does), or a pickup's reach between him and the gunman, must not take the shots meant for him.
TEST_F(AttackTest, ShotsPassThroughTriggerVolumesAndHurtThePlayer) {
  placePlayer();
  struct Row {
    const char* name;
    bool onPlayer;
    vec3 centre, size;
  };
  // The first box reaches 1.5 m out from the player on x and z; the second fills x 9 to 11, on the
  // way from the gunman at x = 20.
  const Row rows[] = {{"the bike-mount zone round him", true, {0, 0.9f, 0}, {3, 2, 3}},
                      {"a pickup's reach on the way", false, {10, 1.2f, 0}, {2, 3, 2}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GameObject* zone = GameObject::create("Zone");
    if (row.onPlayer) zone->transform().setParent(&player->transform());
    // For the zone without a parent the local position is the world position, so one call serves
    // both rows.
    zone->transform().setLocalPosition(row.centre);
    auto* box = zone->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = row.size;
    game::NPCAttack* a = gunman({20, 0, 0});
    a->inaccuracy = 0;
    steps(1);
    float health = player->hitPoints;
    a->FireOneShot();
    EXPECT_TRUE(a->hitObject);
    // Without this the equality below would also pass for a shot that dealt nothing.
    EXPECT_GT(a->damageAmt, 0);
    EXPECT_FLOAT_EQ(health - player->hitPoints, a->damageAmt) << "the shot stopped short of the player";
    destroy(&a->gameObject());
    destroy(zone);
    frames(1);
  }
}

TEST_F(AttackTest, TheFirstShotOfAQuietMomentSetsTheBystandersScreaming) {
  placePlayer();
  GameObject* male = GameObject::create("Male");
  male->setTag("MaleScream");
  auto* maleVoice = male->addComponent<AudioSource>();
  maleVoice->playOnAwake = false;
  maleVoice->clip = Assets::clip("scream_male");
  GameObject* female = GameObject::create("Female");
  female->setTag("FemaleScream");
  auto* femaleVoice = female->addComponent<AudioSource>();
  femaleVoice->playOnAwake = false;
  femaleVoice->clip = Assets::clip("scream_female");
  maleVoice->loop = femaleVoice->loop = true;  // long enough to outlast the four seconds

  game::NPCAttack* a = gunman({0, 0, 10});
  game::NPCAttack* b = gunman({3, 0, 10});
  a->FireOneShot();
  frames(1);
  EXPECT_TRUE(maleVoice->isPlaying());
  EXPECT_TRUE(femaleVoice->isPlaying());
  seconds(2);
  b->FireOneShot();  // a scream is going: nobody starts another
  seconds(2.1f);
  // About 4.1 s have passed since the first shot. Had the second shot, at 2 s, restarted the wait,
  // the screams would run on to 6 s.
  EXPECT_FALSE(maleVoice->isPlaying()) << "stopped 4 s after the first shot";
  EXPECT_FALSE(femaleVoice->isPlaying());

  destroy(male);
  frames(1);
  a->FireOneShot();  // without one of them the shots go on, unheard
  EXPECT_FALSE(femaleVoice->isPlaying());
}

TEST_F(AttackTest, AShotIsHeardBystandersRunAndTheGunmansOwnSideIgnoresIt) {
  placePlayer();
  GameObject* registryObject = GameObject::create("Registry");
  auto* registry = registryObject->addComponent<NPCRegistry>();
  registry->player = &player->gameObject();
  game::NPCAttack* a = gunman({0, 0, 10});
  auto listener = [&](const char* name, vec3 at, int faction) {
    GameObject* go = GameObject::create(name);
    // Kept inactive until its fields are set, so the brain wakes with its faction and registry in
    // place.
    go->setActive(false);
    go->transform().setPosition(at);
    go->transform().setRotation(math::euler(0, 180, 0));  // its back to the gunman and the player
    auto* brain = go->addComponent<NPCBrain>();
    brain->faction = faction;
    brain->registry = registry;
    brain->wanderRadius = 0;
    go->setActive(true);
    return brain;
  };
  NPCBrain* bystander = listener("Bystander", {3, 0, 14}, 0);
  NPCBrain* mate = listener("Mate", {-3, 0, 14}, 2);
  NPCBrain* rival = listener("Rival", {0, 0, 20}, 3);
  frames(2);
  // The reactions are read without a frame in between, so the noise must reach the brains within
  // the call itself.
  a->FireOneShot();
  EXPECT_EQ(bystander->state, NPCState::Flee);
  EXPECT_EQ(mate->state, NPCState::Patrol) << "its own side's shot";
  EXPECT_EQ(rival->target.get(), &a->transform()) << "another gang hunts the shooter";
}

