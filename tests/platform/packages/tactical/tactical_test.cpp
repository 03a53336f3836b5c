#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/packages/tactical/hit_box.h"
#include "platform/packages/tactical/module.h"
#include "platform/packages/tactical/squad_captain.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"
#include "tests/support/engine_test.h"

using namespace platform;

namespace {

// Stands in for the game's health bar, cloak and pickup dropper: counts what the health tells it.
class Listener final : public Behaviour {
 public:
  int healthBar = 0, blinking = 0, pickups = 0;
  std::vector<bool> shader;
  void DamageHealthBar() { ++healthBar; }
  void SetShader(bool isNormal) { shader.push_back(isNormal); }
  void SetBlinkingDeath() { ++blinking; }
  void SpawnPickup() { ++pickups; }
  static void describe(Describe<Listener>& d) {
    d.method("DamageHealthBar", &Listener::DamageHealthBar)
        .method("SetShader", &Listener::SetShader)
        .method("SetBlinkingDeath", &Listener::SetBlinkingDeath)
        .method("SpawnPickup", &Listener::SpawnPickup);
  }
};

class TacticalTest : public precinct_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tactical::registerModule();
  }
  // A character with a head, a chest and a hand, each a hit box.
  GameObject* character(float health = 100, float spawnInvincible = 0) {
    GameObject* root = GameObject::create("Gunman");
    root->setActive(false);  // shown once its fields are set, as a scene load does
    auto* agent = root->addComponent<TacticalAgent>();
    agent->teamId = 2;
    auto* h = root->addComponent<TacticalHealth>();
    h->health = health;
    h->spawnInvincibleTime = spawnInvincible;
    listener = root->addComponent<Listener>();
    struct Part {
      const char* name;
      BodyPart part;
      float multiplier;
    } parts[] = {{"Head", BodyPart::Head, 2.5f}, {"Chest", BodyPart::Torso, 1}, {"Hand_R", BodyPart::Limb, 0.5f}};
    GameObject* hips = GameObject::create("Hips", &root->transform());
    for (auto& p : parts) {
      GameObject* bone = GameObject::create(p.name, &hips->transform());
      auto* hb = bone->addComponent<HitBox>();
      hb->part = p.part;
      hb->multiplier = p.multiplier;
    }
    root->setActive(true);
    return root;
  }
  Listener* listener = nullptr;
};

TEST_F(TacticalTest, HitBoxesMultiplyAndAShotCountsOnce) {
  struct Case {
    const char* bone;
    float remaining;
  } cases[] = {{"Hips/Head", 75}, {"Hips/Chest", 90}, {"Hips/Hand_R", 95}, {"", 90}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.bone);
    GameObject* root = character();
    GameObject* struck = *c.bone ? &root->transform().find(c.bone)->gameObject() : root;
    // The player's bullet sends "Damage" upwards from what it struck.
    struck->sendMessageUpwards("Damage", 10.0f);
    EXPECT_FLOAT_EQ(root->getComponent<TacticalHealth>()->health, c.remaining);
    EXPECT_EQ(listener->healthBar, 1);
    // A second shot in the same frame counts too.
    struck->sendMessageUpwards("Damage", 10.0f);
    EXPECT_FLOAT_EQ(root->getComponent<TacticalHealth>()->health, 100 - 2 * (100 - c.remaining));
    destroy(root);
    frames(1);
  }
  // A hit box finds its health above it, and has none when there is none.
  GameObject* loose = GameObject::create("Loose");
  auto* hb = loose->addComponent<HitBox>();
  EXPECT_EQ(hb->healthComponent(), nullptr);
  hb->Damage(10);  // nothing to hurt, nothing breaks
}

TEST_F(TacticalTest, InvinciblePhaseAfterSpawnAndAfterHits) {
  GameObject* root = character(100, 2);
  auto* h = root->getComponent<TacticalHealth>();
  h->hitInvincibleTime = 0.5f;
  EXPECT_TRUE(h->isInvincible());
  ASSERT_EQ(listener->shader, std::vector<bool>{false});  // the cloak goes on
  frames(60);  // 1 s in
  root->sendMessage("Damage", 30.0f);
  EXPECT_FLOAT_EQ(h->health, 100);
  EXPECT_EQ(listener->healthBar, 0);
  frames(61);  // past 2 s: the phase ends
  EXPECT_FALSE(h->isInvincible());
  EXPECT_EQ(listener->shader, (std::vector<bool>{false, true}));
  root->sendMessage("Damage", 30.0f);
  EXPECT_FLOAT_EQ(h->health, 70);
  // The hit opens a short phase of its own.
  root->sendMessage("Damage", 30.0f);
  EXPECT_FLOAT_EQ(h->health, 70);
  frames(31);
  root->sendMessage("Damage", 30.0f);
  EXPECT_FLOAT_EQ(h->health, 40);
  EXPECT_EQ(listener->shader, (std::vector<bool>{false, true, false, true, false}));
}

TEST_F(TacticalTest, DeathCallsBackOnceAndTheBodyGoesAfterItsTime) {
  GameObject* root = character(50);
  root->getComponent<TacticalAgent>()->bodyDestroyTime = 3;
  auto* h = root->getComponent<TacticalHealth>();
  int deaths = 0;
  h->addDeathListener([&](TacticalHealth& dying) {
    ++deaths;
    EXPECT_EQ(&dying, h);
  });
  Ref<GameObject> body(root);
  root->sendMessage("Damage", 30.0f);
  EXPECT_EQ(deaths, 0);
  root->sendMessage("Damage", 30.0f);  // 20 left: this one kills
  root->sendMessage("Damage", 30.0f);
  root->transform().find("Hips/Head")->gameObject().sendMessageUpwards("Damage", 30.0f);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(h->isDead());
  EXPECT_FLOAT_EQ(h->health, 0);
  EXPECT_EQ(listener->blinking, 1);
  EXPECT_EQ(listener->pickups, 1);
  EXPECT_EQ(listener->healthBar, 2);
  frames(60 * 3 - 2);
  EXPECT_TRUE(body) << "the body stays for bodyDestroyTime";
  frames(3);
  EXPECT_FALSE(body);
}

TEST_F(TacticalTest, CaptainKnowsItsLivingSquad) {
  GameObject* captainObj = GameObject::create("Captain");
  auto* captain = captainObj->addComponent<SquadCaptain>();
  GameObject* a = character();
  GameObject* b = character(10);
  GameObject* c = character();
  captain->setSquadMembers({a->getComponent<TacticalAgent>(), b->getComponent<TacticalAgent>(), c->getComponent<TacticalAgent>()});
  EXPECT_EQ(captain->livingMembers().size(), 3u);
  b->getComponent<TacticalAgent>()->bodyDestroyTime = -1;  // the body stays
  b->sendMessage("Damage", 20.0f);
  destroy(c);
  frames(1);
  auto living = captain->livingMembers();
  ASSERT_EQ(living.size(), 1u);
  EXPECT_EQ(living[0], a->getComponent<TacticalAgent>());
}

}  // namespace
