#pragma once
// A dismount button's handler: the player gets off the level's bike. It leaves the player mode
// as it is; the level controller's mode buttons change that.
#include "platform/core/component.h"

namespace game {

class SetBike : public platform::Behaviour {
 public:
  void Bikeexit();
  static void describe(platform::Describe<SetBike>& d);
};

}  // namespace game
