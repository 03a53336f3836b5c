/*
 * Keeps one weapon of the loadout shown and carries out changes as routines that retract the old
 * object, wait, and only then swap the active one. update polls the input, compares the current
 * values with the last ones shown or handled, and acts on differences. currentweapon is the shared
 * key: it picks the object to retract and the reserve counter that is read and written. awake must
 * run before start, since it hides the weapons and sizes the lists that the first draw relies on.
 */
#include "game/player/weaponselector.h"

#include <algorithm>

#include "game/player/playercontroller.h"
#include "game/state/game_data.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/ui/text.h"

namespace game {

using namespace platform;

// Gives null for a slot outside the list and for an empty entry alike, so callers need just one
// test.
GameObject* weaponselector::weaponObject(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(Weapons.size()) || !Weapons[static_cast<std::size_t>(slot)]) return nullptr;
  return &Weapons[static_cast<std::size_t>(slot)]->gameObject();
}

bool weaponselector::owned(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(Weapons.size())) return false;
  return ownsEveryWeapon || GameData::GetWeaponStatus(slot) == 1;
}

int weaponselector::currentReserve() const {
  if (currentweapon < 0 || currentweapon >= static_cast<int>(WeaponsAmmo.size())) return 0;
  return WeaponsAmmo[static_cast<std::size_t>(currentweapon)];
}

void weaponselector::awake() {
  playercontrol = getComponent<playercontroller>();
  for (int i = 0; i < static_cast<int>(Weapons.size()); ++i)
    if (GameObject* w = weaponObject(i)) w->setActive(false);
  currentweapon = 0;
  canswitch = true;
  HaveWeapons.assign(Weapons.size(), true);
  // Reserves set in the scene are kept; only an empty list is filled with zeros, one per weapon.
  if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
}

void weaponselector::start() {
  // The stored index is 1-based: 3 becomes slot 2, and a missing key gives 1, thus slot 0.
  int stored = Store::getInt("CurrentWeapon_Index", 1) - 1;
  if (stored < 0 || stored >= static_cast<int>(Weapons.size())) {
    log::warnf("weaponselector on {}: CurrentWeapon_Index {} names no slot of the {} weapons; drawing slot 0",
               gameObject().path(), stored + 1, Weapons.size());
    stored = 0;
  }
  startRoutine(selectRoutine(stored));
  // Equal flags keep the first update from taking the initial state for a holster toggle.
  inventoryOn = oldinventoryOn = false;
}

// Used for the first draw and for drawing again after the holster. An unowned slot turns into slot
// 0, which is not checked for ownership itself.
Routine weaponselector::selectRoutine(int s) {
  if (!owned(s)) s = 0;
  if (GameObject* w = weaponObject(currentweapon)) w->broadcastMessage("doRetract");
  co_await seconds(0.5f);
  if (GameObject* w = weaponObject(currentweapon)) w->setActive(false);
  // The slot changes only after the half second, so until then the reserve counter still belongs
  // to the old weapon.
  currentweapon = s;
  if (GameObject* w = weaponObject(s)) {
    w->setActive(true);
    w->broadcastMessage("doNormal");
  }
}

// Unlike selectRoutine it does not test ownership, because NextWeapons passes only owned slots.
Routine weaponselector::switchRoutine(int s) {
  if (GameObject* w = weaponObject(currentweapon)) w->broadcastMessage("doRetract");
  co_await seconds(0.5f);
  if (GameObject* w = weaponObject(currentweapon)) w->setActive(false);
  currentweapon = s < static_cast<int>(Weapons.size()) ? s : 0;
  if (GameObject* w = weaponObject(currentweapon)) {
    w->setActive(true);
    w->broadcastMessage("doNormal");
  }
}

// Leaves currentweapon untouched, so the slot is still known when the weapon is drawn again.
Routine weaponselector::holsterRoutine(int s) {
  if (GameObject* w = weaponObject(s)) w->broadcastMessage("doRetract");
  co_await seconds(0.15f);
  if (GameObject* w = weaponObject(s)) w->setActive(false);
}

// Searches upwards from the shown slot, then wraps to the slots below it. With slots 0, 1 and 3 of
// four owned, slot 1 leads to 3 and 3 leads to 0. The shown slot is no candidate, so nothing
// starts when it is the only one owned.
void weaponselector::NextWeapons() {
  const int n = static_cast<int>(Weapons.size());
  int found = -1;
  for (int i = currentweapon + 1; i < n && found < 0; ++i)
    if (owned(i)) found = i;
  for (int i = 0; i < currentweapon && found < 0; ++i)
    if (owned(i)) found = i;
  if (found >= 0) startRoutine(switchRoutine(found));
}

// Adds to the reserve, whereas UpdateCurrentWeaponAmmo replaces it: from 30, an amount of 12 gives
// 42 here and 12 there.
void weaponselector::InitCurrentWeaponAmmo(int amount) {
  if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
  if (currentweapon >= 0 && currentweapon < static_cast<int>(WeaponsAmmo.size()))
    WeaponsAmmo[static_cast<std::size_t>(currentweapon)] += amount;
}

void weaponselector::UpdateCurrentWeaponAmmo(int amount) {
  if (currentweapon >= 0 && currentweapon < static_cast<int>(WeaponsAmmo.size()))
    WeaponsAmmo[static_cast<std::size_t>(currentweapon)] = amount;
}

void weaponselector::showAIM(bool show) {
  if (AIM) AIM->setActive(show);
}

void weaponselector::playSwithSound() {
  if (myaudioSource && switchsound) myaudioSource->playOneShot(switchsound);
}

void weaponselector::update() {
  // 1. The ammunition text, only when what it shows has changed.
  const int reserve = currentReserve();
  if (currentammo != oldAmmo || reserve != shownReserve_) {
    oldAmmo = currentammo;
    shownReserve_ = reserve;
    // A loaded count of 7 with a reserve of 42 reads "7 / 42"; a reserve of -1 blanks the text.
    if (ammotext) ammotext->setText(reserve == -1 ? std::string() : std::to_string(currentammo) + " / " + std::to_string(reserve));
  }
  // 2. The holster toggle; never mid-reload or on a ladder.
  if (Input::getButtonDown("Inventory") && canswitch && !(playercontrol && playercontrol->climbladder)) {
    inventoryOn = !inventoryOn;
    if (myaudio && switchsound) myaudio->playOneShot(switchsound);
  }
  // 3.
  if (inventoryOn != oldinventoryOn) {
    oldinventoryOn = inventoryOn;
    // Holstering does not change currentweapon, so the second toggle picks the same slot and
    // brings that weapon back.
    if (followsShownWeapon) weaponIndex = currentweapon;
    if (inventoryOn) startRoutine(holsterRoutine(weaponIndex));
    else startRoutine(selectRoutine(weaponIndex));
  }
  if (Input::getButtonDown("Select Next Weapon") && !inventoryOn) NextWeapons();
}

void weaponselector::describe(Describe<weaponselector>& d) {
  d.field("Weapons", &weaponselector::Weapons)
      .field("WeaponsAmmo", &weaponselector::WeaponsAmmo)
      .field("grenade", &weaponselector::grenade)
      .field("lastGrenade", &weaponselector::lastGrenade)
      .field("switchsound", &weaponselector::switchsound)
      .field("myaudioSource", &weaponselector::myaudioSource)
      .field("canswitch", &weaponselector::canswitch)
      .field("hideweapons", &weaponselector::hideweapons)
      .field("ammotext", &weaponselector::ammotext)
      .field("currentammo", &weaponselector::currentammo)
      .field("AIM", &weaponselector::AIM)
      .field("inventoryOn", &weaponselector::inventoryOn)
      .field("myaudio", &weaponselector::myaudio)
      .field("currentweapon", &weaponselector::currentweapon)
      .field("weaponIndex", &weaponselector::weaponIndex)
      .field("followsShownWeapon", &weaponselector::followsShownWeapon)
      .field("ownsEveryWeapon", &weaponselector::ownsEveryWeapon)
      .method("InitCurrentWeaponAmmo", &weaponselector::InitCurrentWeaponAmmo)
      .method("UpdateCurrentWeaponAmmo", &weaponselector::UpdateCurrentWeaponAmmo)
      .method("showAIM", &weaponselector::showAIM)
      .method("NextWeapons", &weaponselector::NextWeapons)
      .method("playSwithSound", &weaponselector::playSwithSound);
}

}  // namespace game
