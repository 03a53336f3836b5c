#pragma once
// The on-foot character's loadout: the weapon objects (one per slot, each with a firearm), which
// one is shown, switching and holstering, the reserve ammunition per slot, the ammunition text,
// the crosshair and the grenade count. At the start it draws the weapon stored under
// "CurrentWeapon_Index" (1-based), falling back to slot 0 when that one is not owned.
//
// Scene data:
//   - type: weaponselector
//     Weapons: ["@pistol", "@machinegun", ...]   # slot = weapon id of the store's ownership keys
//     WeaponsAmmo: []            # reserve per slot; empty = zeros; -1 hides the text
//     grenade: 3
//     switchsound: "clip:click"
//     myaudioSource: "@player:AudioSource"
//     myaudio: "@player:AudioSource"
//     ammotext: "@ammo:Text"
//     AIM: "@crosshair"          # optional
//     weaponIndex: 0             # holster slot when followsShownWeapon is false
//     ownsEveryWeapon: false     # a loaner rack (the firing range): every slot counts as owned
//
// "Inventory" toggles the holster on the shown weapon; "Select Next Weapon" (keys and gamepad) and
// an interface button bound to NextWeapons move to the next owned weapon.
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class AudioSource;
class GameObject;
class Transform;
namespace ui {
class Text;
}
}  // namespace platform

namespace game {

class playercontroller;

class weaponselector final : public platform::Behaviour {
 public:
  std::vector<platform::Ref<platform::Transform>> Weapons;
  std::vector<bool> HaveWeapons;
  std::vector<int> WeaponsAmmo;
  int grenade = 0;
  float lastGrenade = -1000;
  platform::Asset<platform::AudioClip> switchsound;
  platform::Ref<platform::AudioSource> myaudioSource;
  bool canswitch = true;
  bool hideweapons = false;
  platform::Ref<platform::ui::Text> ammotext;
  int currentammo = 10;
  platform::Ref<platform::GameObject> AIM;
  int oldAmmo = -1;
  bool inventoryOn = false;
  platform::Ref<platform::AudioSource> myaudio;
  int currentweapon = 0;
  int weaponIndex = 0;
  bool oldinventoryOn = false;
  platform::Ref<playercontroller> playercontrol;
  // The holster acts on the shown weapon rather than on the fixed weaponIndex.
  bool followsShownWeapon = true;
  bool ownsEveryWeapon = false;

  void InitCurrentWeaponAmmo(int amount);
  void UpdateCurrentWeaponAmmo(int amount);
  void showAIM(bool show);
  void NextWeapons();
  void playSwithSound();
  bool owned(int slot) const;
  // The reserve counter of the shown slot (0 when there is none).
  int currentReserve() const;

  void awake() override;
  void start() override;
  void update() override;
  static void describe(platform::Describe<weaponselector>& d);

 private:
  platform::Routine selectRoutine(int s);
  platform::Routine switchRoutine(int s);
  platform::Routine holsterRoutine(int s);
  platform::GameObject* weaponObject(int slot) const;
  int shownReserve_ = -2;
};

}  // namespace game
