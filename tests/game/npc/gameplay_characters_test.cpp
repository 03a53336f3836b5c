// The gameplay scene's characters as their templates build them, set down in the fight yard with
// every module: a gang gunman lights the flash at its own muzzle when it fires and drops a pistol
// the player can take; a bystander of the streets walks, runs from a shot and cowers with its own
// clips, and rests while dead.
#include <cmath>

#include "game/npc/npc_attack.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/packages/npc/dropped_weapon.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/rigidbody.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_surface.h"
#include "tests/game/npc/fight_yard_fixture.h"

using fight_yard::FightYard;
using namespace platform;

namespace {

GameObject* place(const char* name, vec3 at, float yaw) {
  const Template* tpl = Assets::templ(name);
  EXPECT_NE(tpl, nullptr) << name;
  return tpl ? instantiate(*tpl, at, math::euler({0, yaw, 0})) : nullptr;
}

TEST_F(FightYard, AGangGunmanFlashesItsOwnMuzzleAndDropsAPistolThePlayerTakes) {
  // Ahead and to the right of the player (clear of the yard's own gunmen), facing it, within
  // its attack range.
  const Transform& me = player->transform();
  const vec3 at = me.position() + me.forward() * 6.0f + me.right() * 6.0f;
  const vec3 back = me.position() - at;
  GameObject* gunman = place("gang_gunman", vec3(at.x, 0, at.z), glm::degrees(std::atan2(back.x, back.z)));
  ASSERT_TRUE(gunman);
  auto* attack = gunman->getComponent<game::NPCAttack>();
  auto* health = gunman->getComponent<game::CharacterDamage>();
  ASSERT_TRUE(attack && health);
  Transform* flash = gunman->transform().find("MuzzleFlash");
  Transform* gun = gunman->transform().find("Gun");
  ASSERT_TRUE(flash && gun);
  ASSERT_EQ(attack->muzzleFlash.get(), flash->gameObject().getComponent<MeshRenderer>()) << "the template's own flash";

  bool lit = false;
  const float before = player->hitPoints;
  for (int i = 0; i < 60 * 8 && !lit; ++i) {
    frames(1);
    lit = attack->muzzleFlash->enabled();
  }
  EXPECT_TRUE(lit) << "the gunman fired at the player and its muzzle lit";
  EXPECT_LT(player->hitPoints, before);

  health->ApplyDamage(1000, player->transform().forward(), player->transform().position(), &player->transform(), true, false,
                      nullptr, 0);
  frames(2);
  EXPECT_FALSE(gun->gameObject().activeSelf()) << "the gun left the hand";
  GameObject* pistol = nullptr;
  for (DroppedWeapon* d : findObjectsOfType<DroppedWeapon>(false)) pistol = &d->gameObject();
  ASSERT_TRUE(pistol) << "a pistol lies by the body";
  EXPECT_LT(glm::distance(pistol->transform().position(), gunman->transform().position()), 1.5f);
  seconds(1.5);
  ASSERT_TRUE(findObjectOfType<DroppedWeapon>(false));
  EXPECT_LT(pistol->transform().position().y, 0.4f) << "it fell to the ground";

  // The player walks over it: its rounds go into the pistol's reserve and it is gone.
  WeaponSet* weapons = player->weapons();
  ASSERT_TRUE(weapons && weapons->weapon(1));
  weapons->weapon(1)->ammo = 0;
  pistol->getComponent<Rigidbody>()->movePosition(player->transform().position() + vec3(0, 0.5f, 0));
  seconds(0.2);
  EXPECT_EQ(weapons->weapon(1)->ammo, 12);
  EXPECT_EQ(findObjectOfType<DroppedWeapon>(false), nullptr);
}

TEST_F(FightYard, AStreetBystanderMovesWithItsOwnClipsAndRestsWhileDead) {
  // The yard's gunmen stand their ground and it has no navmesh; a walker needs one.
  auto* surface = GameObject::create("Navigation")->addComponent<NavMeshSurface>();
  surface->useCache = false;
  ASSERT_TRUE(surface->bake());
  const vec3 ahead = player->transform().position() + player->transform().forward() * 6.0f;
  GameObject* walker = place("street_civilian", vec3(ahead.x, 0, ahead.z), 0);
  ASSERT_TRUE(walker);
  auto* animation = walker->getComponent<Animation>();
  auto* brain = walker->getComponent<NPCBrain>();
  ASSERT_TRUE(animation && brain);
  auto playingWithin = [&](const char* clip, double limit) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (animation->isPlaying(clip)) return true;
      frames(1);
    }
    return false;
  };
  auto* legs = walker->getComponent<NavMeshAgent>();
  ASSERT_TRUE(legs);
  bool stood = false, walked = false;
  for (int i = 0; i < 60 * 10 && !(stood && walked); ++i) {
    frames(1);
    const float speed = glm::length(legs->velocity());
    if (speed < 0.1f && animation->isPlaying("Idle01")) stood = true;
    if (speed > 0.5f && animation->isPlaying("Walk")) walked = true;
  }
  EXPECT_TRUE(stood) << "it stands between strolls";
  EXPECT_TRUE(walked) << "and walks the yard";

  auto* registry = findObjectOfType<NPCRegistry>(false);
  ASSERT_TRUE(registry);
  registry->shotFired(player->transform().position(), &player->transform(), registry->playerFaction);
  EXPECT_TRUE(playingWithin("flee", 1)) << "a shot close by, and it runs";
  EXPECT_TRUE(playingWithin("cower", 12)) << "far enough, it cowers";

  walker->sendMessage("Damage", 50.0f);
  frames(2);
  EXPECT_TRUE(animation->isPlaying("death"));
  EXPECT_FALSE(brain->enabled()) << "the dead do not walk on";
  EXPECT_EQ(lm->civilainCasualityCount, 1);
  seconds(1);
  EXPECT_TRUE(animation->isPlaying("death")) << "no walk or flee clip over the death";
}

}  // namespace
