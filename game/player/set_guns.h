#pragma once
// Loads up the levels' on-foot player: every weapon id from 1 to 5 that the store says is owned
// gets 200 rounds in the magazine and 200 in reserve on the shooter character's weapon set
// (weapon id n is the set's entry n + 1). Id 0 and ids above 5 keep what the set gives them.
//
// Scene data:
//   - type: SetGuns
//     pw: "@player:WeaponSet"
//     ws: "@player:weaponselector"    # not used
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class WeaponSet;
}

namespace game {

class weaponselector;

class SetGuns final : public platform::Behaviour {
 public:
  platform::Ref<platform::WeaponSet> pw;
  platform::Ref<weaponselector> ws;

  void awake() override;
  void start() override;
  static void describe(platform::Describe<SetGuns>& d);

 private:
  // False when the weapon set has not read its table yet.
  bool apply();
  bool applied_ = false;
};

}  // namespace game
