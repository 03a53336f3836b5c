/*
 * Checks small components that turn game state into feedback: crosshair colour, health bar, cloak
 * material and death blink, a pointer that faces an enemy, and the noise of shots. The fixture
 * adds the tactical, npc and player modules and a ground to the shooter setup. Tests then assemble
 * objects in code, set the component's public fields and run time: steps() advances physics,
 * frames() lets the components update. Several checks depend on what exists when a component
 * starts, so the order of creation and activation matters.
 */
#include <gtest/gtest.h>

#include "game/player/change_cross_hair.h"
#include "game/player/invincibility_cloak.h"
#include "game/player/module.h"
#include "game/player/player_shot_noise.h"
#include "game/player/set_player_health.h"
#include "game/player/smooth_look_at.h"
#include "platform/core/assets.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/module.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/tactical/module.h"
#include "platform/packages/tactical/tactical_agent.h"
#include "platform/packages/tactical/tactical_health.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "tests/platform/packages/shooter/shooter_fixture.h"

using namespace platform;

namespace {

class FeedbackTest : public precinct_test::ShooterTest {
 protected:
  void SetUp() override {
    ShooterTest::SetUp();
    tactical::registerModule();
    npc::registerModule();
    game::player::registerModule();
    ground();
  }
};

TEST_F(FeedbackTest, CrosshairIsRedOverACharacterAtAnyDistanceAndWhiteOtherwise) {
  makePlayer();
  settle();
  auto* cross = camera->gameObject().addComponent<game::ChangeCrossHair>();
  cross->fpsPlayer = player;
  cross->myCamera = camera;
  frames(1);
  EXPECT_FALSE(player->crosshairOnEnemy()) << "over nothing";
  GameObject* wall = box("Wall", {0, 1.5f, 30}, {4, 3, 1}, 0);
  // The physics step brings the new wall, and further down its changed layer, into the world that
  // is queried; the frame after it lets the crosshair look again.
  steps(1);
  frames(1);
  EXPECT_FALSE(cross->isEnemyDetected);
  wall->setLayer(13);
  steps(1);
  frames(1);
  EXPECT_TRUE(cross->isEnemyDetected);
  EXPECT_TRUE(player->crosshairOnEnemy());
  destroy(wall);
  // The near face is at 14,995 m, so the default DetectorLength has to reach at least that far.
  // Cutting it to 100 then loses the same box without moving it.
  box("Far", {0, 1.5f, 15000}, {400, 400, 10}, 13);
  steps(1);
  frames(1);
  EXPECT_TRUE(player->crosshairOnEnemy()) << "15 km away";
  cross->DetectorLength = 100;
  frames(1);
  EXPECT_FALSE(player->crosshairOnEnemy()) << "beyond the detector";
}

TEST_F(FeedbackTest, HealthBarStartsFullAndMarksDeathOnceEmpty) {
  makePlayer();
  GameObject* bar = GameObject::create("Health bar");
  auto* image = bar->addComponent<ui::Image>();
  // Any value other than full would do: the 1 read after a frame must then come from the watcher.
  image->setFillAmount(0.3f);
  auto* watcher = bar->addComponent<game::SetPlayerHealth>();
  watcher->healthbar = image;
  frames(1);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1);
  EXPECT_FALSE(watcher->Isdead);
  image->setFillAmount(0);
  frames(1);
  EXPECT_TRUE(watcher->Isdead);
}

TEST_F(FeedbackTest, CloakSwapsTheMaterialSlotAndTheDeathBlinksForASecondBeforeTheBodyGoes) {
  GameObject* enemy = GameObject::create("Enemy");
  // Kept inactive until the fields are set, so the components start up with this configuration and
  // the invincible second begins at activation.
  enemy->setActive(false);
  auto* agent = enemy->addComponent<TacticalAgent>();
  agent->bodyDestroyTime = 3;
  auto* health = enemy->addComponent<TacticalHealth>();
  health->spawnInvincibleTime = 1;
  GameObject* look = GameObject::create("Body", &enemy->transform());
  auto* renderer = look->addComponent<MeshRenderer>();
  renderer->materials = {Assets::material("gang_red"), Assets::material("gang_black")};
  auto* cloak = enemy->addComponent<game::InvincibilityCloak>();
  cloak->targetRenderer = renderer;
  cloak->materialIndex = 1;
  cloak->normalMaterial = Assets::material("gang_black");
  cloak->invincibilityMaterial = Assets::material("chrome");
  enemy->setActive(true);
  frames(1);
  EXPECT_EQ(renderer->materials[1].get(), Assets::material("chrome")) << "invincible when shown";
  EXPECT_EQ(renderer->materials[0].get(), Assets::material("gang_red"));
  seconds(1.1f);
  EXPECT_EQ(renderer->materials[1].get(), Assets::material("gang_black")) << "the phase's end puts the normal look back";

  // Comes after the invincible second has run out, so the damage counts.
  health->applyDamage(1000);  // dies: the blink starts
  std::vector<int> flips;
  // Starting from the current state means the first recorded flip is a real change and not the
  // initial reading.
  bool shown = look->activeSelf();
  // The body goes at the end of its blink: watch it through a reference that knows when.
  Ref<GameObject> watched = look;
  for (int frame = 1; frame <= 180; ++frame) {
    frames(1);
    if (!watched) break;
    if (look->activeSelf() != shown) {
      flips.push_back(frame);
      shown = look->activeSelf();
    }
  }
  ASSERT_FALSE(flips.empty());
  // 1.85 s at 60 frames a second is frame 111, and the four-frame wait makes it 115. Fifteen flips
  // four frames apart span 56 frames, so the last falls near frame 171, inside the 180 watched.
  EXPECT_GE(flips.front(), 111 + 4) << "not before 1.85 s of real time and a flip's wait";
  EXPECT_LE(flips.front(), 117);
  EXPECT_EQ(flips.size(), 15u) << "a second of flips";
  for (std::size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i] - flips[i - 1], 4) << "every fourth frame";
}

TEST_F(FeedbackTest, LookAtTurnsToTheEnemyFoundAtTheStartOrNever) {
  GameObject* node = GameObject::create("Pointer");
  auto* look = node->addComponent<game::smoothLookAt>();
  frames(1);
  // Nothing is tagged Enemy yet, so the search at the start comes back empty and is not repeated
  // when an enemy appears.
  EXPECT_FALSE(look->destination);
  GameObject* enemy = GameObject::create("Enemy");
  enemy->setTag("Enemy");
  enemy->transform().setPosition({10, 0, 0});
  frames(2);
  EXPECT_NEAR(glm::dot(node->transform().forward(), vec3{0, 0, 1}), 1, 1e-5f) << "found only at the start";

  // Created once the enemy exists, this one finds it and within a single frame faces it, from the
  // origin towards +x.
  GameObject* second = GameObject::create("Pointer 2");
  auto* look2 = second->addComponent<game::smoothLookAt>();
  frames(1);
  EXPECT_EQ(look2->destination.get(), &enemy->transform());
  EXPECT_NEAR(glm::dot(second->transform().forward(), vec3{1, 0, 0}), 1, 1e-5f);
}

TEST_F(FeedbackTest, ThePlayersShotsAreHeardByGunmenWithinEarshot) {
  makePlayer();
  player->gameObject().addComponent<game::PlayerShotNoise>();
  auto* registry = GameObject::create("Registry")->addComponent<NPCRegistry>();
  registry->player = &player->gameObject();
  GameObject* go = GameObject::create("Gunman");
  go->setActive(false);
  go->transform().setPosition({0, 0, -12});  // behind the player, facing away: it cannot see
  go->transform().setRotation(math::euler(0, 180, 0));
  auto* brain = go->addComponent<NPCBrain>();
  brain->registry = registry;
  // A radius of 0 keeps the gunman from wandering to a place or heading from which it could see
  // the player.
  brain->wanderRadius = 0;
  go->setActive(true);
  settle();
  frames(10);
  // Having no target after ten frames rules out sight, so the one gained after firing comes from
  // the noise.
  ASSERT_FALSE(brain->target);
  input().fireHold = true;
  frames(2);
  input().fireHold = false;
  // Without this, a weapon that failed to fire would look like a gunman that failed to hear.
  ASSERT_GT(weapons->shotsFired(), 0);
  frames(1);
  EXPECT_EQ(brain->target.get(), &player->transform()) << "it heard the shot";
  EXPECT_EQ(brain->state, NPCState::Hunt);
}

}  // namespace
