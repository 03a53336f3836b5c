/*
 * Drives the character's weapon inventory with stored preferences, simulated presses and elapsed
 * time, then checks which weapon object is active and which slot is current. Stored values have to
 * be in place before the character is built, since the build picks the weapon to draw from them.
 * Drawing and switching take time, so the checks come after simulated seconds have passed.
 */
#include <gtest/gtest.h>

#include "game/state/game_data.h"
#include "platform/core/transform.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"
#include "tests/game/player/player_fixture.h"

using namespace platform;
using precinct_test::PlayerTest;

namespace {

class SelectorTest : public PlayerTest {
 protected:
  // Builds the character owning only `owned` (slot 0 is always owned) with `stored` under
  // "CurrentWeapon_Index" (none when 0).
  void buildWith(std::initializer_list<int> owned, int stored) {
    for (int s : owned) game::GameData::SetWeaponStatus(s);
    if (stored) Store::setInt("CurrentWeapon_Index", stored);
    build();
    inventory->ownsEveryWeapon = false;
  }
  bool shown(int slot) const { return inventory->Weapons[static_cast<std::size_t>(slot)]->gameObject().activeSelf(); }
};

TEST_F(SelectorTest, TheStoredWeaponIsDrawnWhenOwned) {
  // `stored` is one more than the slot it names, so 3 means slot 2. A slot that is not owned, or
  // an index such as 42, falls back to slot 0. `next` skips slots that are not owned: from 0 with
  // 4 owned it is 4.
  struct Case {
    const char* what;
    std::initializer_list<int> owned;
    int stored, slot, next;
  } cases[] = {
      {"nothing stored: slot 0", {}, 0, 0, 0},
      {"index 3, slot 2 owned", {2}, 3, 2, 4},
      {"index 3, slot 2 not owned", {4}, 3, 0, 4},
      {"an index past the list", {2}, 42, 0, 2},
  };
  for (const Case& c : cases) {
    Store::deleteAll();
    buildWith(c.owned, c.stored);
    // Written after the build, so the move to slot 4 also needs ownership to be read at the
    // switch.
    if (c.slot == 2) game::GameData::SetWeaponStatus(4);  // somewhere to move on to
    // Brackets the draw: still hidden at 0.45 s, shown by 0.55 s.
    seconds(0.45f);
    EXPECT_FALSE(shown(c.slot)) << c.what;
    seconds(0.1f);
    EXPECT_TRUE(shown(c.slot)) << c.what;
    EXPECT_EQ(inventory->currentweapon, c.slot) << c.what;
    inventory->NextWeapons();
    seconds(0.55f);
    EXPECT_EQ(inventory->currentweapon, c.next) << c.what << ": NextWeapons moves on from there";
    // The next pass builds another character, so this one goes first.
    destroy(find("Player"));
    destroy(find("Floor"));
    frames(1);
  }
}

TEST_F(SelectorTest, WithOnlySlotZeroOwnedNextWeaponsDoesNothing) {
  buildWith({}, 0);
  seconds(0.6f);
  inventory->NextWeapons();
  press("Select Next Weapon");
  seconds(0.6f);
  EXPECT_EQ(inventory->currentweapon, 0);
  EXPECT_TRUE(shown(0));
}

TEST_F(SelectorTest, TheHolsterActsOnTheShownWeaponAndNotOnALadder) {
  build();
  seconds(0.6f);
  inventory->NextWeapons();
  inventory->NextWeapons();  // two switches at once: the last to finish decides
  seconds(0.6f);
  ASSERT_EQ(inventory->currentweapon, 1);
  press("Inventory");
  EXPECT_TRUE(inventory->inventoryOn);
  seconds(0.2f);
  EXPECT_FALSE(shown(1)) << "the shown weapon goes away, not slot 0";
  press("Inventory");
  seconds(0.55f);
  EXPECT_TRUE(shown(1));
  // On a ladder the toggle is refused.
  pc->climbladder = true;
  press("Inventory");
  EXPECT_FALSE(inventory->inventoryOn);
}

TEST_F(SelectorTest, TheAmmunitionText) {
  buildScene("- name: Canvas\n  components: [{type: Canvas}]\n  children:\n"
             "  - {name: Ammo, rect: {sizeDelta: [200, 50]}, components: [{type: Text}]}\n");
  build();
  auto* text = find("Ammo")->getComponent<ui::Text>();
  inventory->ammotext = text;
  seconds(0.7f);
  EXPECT_EQ(text->text(), "20 / 200");
  inventory->currentammo = 17;
  inventory->WeaponsAmmo[0] = 180;
  // Both copies of the loaded count agree, so the text is the same whichever is read.
  weapon<game::genericShooter>(0)->currentammo = 17;
  frames(1);
  EXPECT_EQ(text->text(), "17 / 180");
  inventory->UpdateCurrentWeaponAmmo(-1);
  frames(1);
  EXPECT_EQ(text->text(), "");
}

}  // namespace
