/*
 * Checks how saved ownership and the gun keys in the store turn into ammunition and carried
 * weapons in a WeaponSet. Each test writes the saved state first, then creates the set and the
 * component under test, links the two and runs one frame, in which the component does its work.
 * The link has to be made before that frame.
 */
#include <gtest/gtest.h>

#include "game/player/set_guns.h"
#include "game/player/set_weapon.h"
#include "game/state/game_data.h"
#include "platform/core/assets.h"
#include "platform/packages/shooter/module.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/store/store.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using precinct_test::PlayerTest;

namespace {

// The two components that prepare the levels' on-foot player from the store.
class LoadoutTest : public PlayerTest {
 protected:
  // The base fixture fills the assets with small test templates; they are cleared so that the
  // shipped content is what the weapon set is built from.
  void SetUp() override {
    PlayerTest::SetUp();
    shooter::registerModule();
    Assets::clear();
    Assets::load(PRECINCT_CONTENT_DIR);
  }
  WeaponSet* weaponSet() {
    GameObject* go = GameObject::create("Shooter");
    return go->addComponent<WeaponSet>();
  }
};

TEST_F(LoadoutTest, SetGunsFillsOwnedWeaponsOneToFive) {
  // Ids count from 0 but the set's weapons from 1, so ids 2 and 5 are weapon(3) and weapon(6).
  for (int id : {0, 2, 5}) game::GameData::SetWeaponStatus(id);
  WeaponSet* set = weaponSet();
  ASSERT_EQ(set->weaponCount(), 6);
  // Read before SetGuns runs, so the test does not depend on the shipped figures.
  const int pistolLoaded = set->weapon(1)->bulletsLeft, pistolReserve = set->weapon(1)->ammo;
  const int smgLoaded = set->weapon(2)->bulletsLeft;
  GameObject* go = GameObject::create("Loadout");
  go->addComponent<game::SetGuns>()->pw = set;
  frames(1);
  EXPECT_EQ(set->weapon(1)->bulletsLeft, pistolLoaded) << "id 0 keeps what the set gives it";
  EXPECT_EQ(set->weapon(1)->ammo, pistolReserve);
  EXPECT_EQ(set->weapon(2)->bulletsLeft, smgLoaded) << "id 1 is not owned";
  EXPECT_EQ(set->weapon(3)->bulletsLeft, 200);
  EXPECT_EQ(set->weapon(3)->ammo, 200);
  EXPECT_EQ(set->weapon(6)->bulletsLeft, 200);
  EXPECT_EQ(set->weapon(6)->ammo, 200);
}

TEST_F(LoadoutTest, SetWeaponCarriesWhatTheGunKeysSay) {
  WeaponSet* set = weaponSet();
  // Emptied first, so a weapon carried at the end can only have come from its key.
  for (int n = 1; n <= set->weaponCount(); ++n) set->weapon(n)->haveWeapon = false;
  Store::setInt("Gun2", 1);
  Store::setInt("Gun4", 1);
  Store::setInt("Gun6", 1);  // past maxWeapon
  GameObject* go = GameObject::create("Carried");
  auto* c = go->addComponent<game::SetWeapon>();
  c->maxWeapon = 5;
  c->wB = set;
  frames(1);
  std::vector<bool> carried;
  for (int n = 1; n <= set->weaponCount(); ++n) carried.push_back(set->weapon(n)->haveWeapon);
  EXPECT_EQ(carried, (std::vector<bool>{false, true, false, true, false, false}));
}

}  // namespace
