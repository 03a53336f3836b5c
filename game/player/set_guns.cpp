#include "game/player/set_guns.h"

#include "game/player/weaponselector.h"
#include "game/state/game_data.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/shooter/weapon_set.h"

namespace game {

using namespace platform;

bool SetGuns::apply() {
  if (!pw || pw->weaponCount() == 0) return false;
  for (int id = 1; id <= 5; ++id) {
    if (GameData::GetWeaponStatus(id) != 1) continue;
    if (Weapon* w = pw->weapon(id + 1)) {
      w->bulletsLeft = 200;
      w->ammo = 200;
    }
  }
  return true;
}

void SetGuns::awake() { applied_ = apply(); }

// A weapon set placed after this object reads its table only when it is loaded itself.
void SetGuns::start() {
  if (!applied_) applied_ = apply();
}

void SetGuns::describe(Describe<SetGuns>& d) { d.field("pw", &SetGuns::pw).field("ws", &SetGuns::ws); }

}  // namespace game
