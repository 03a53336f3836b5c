#pragma once
// At a point of a route: once `target` comes within `Dis` of it, the vehicle `Player` is halted
// there; a helicopter also turns to the target and its gun flash starts.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class StopCar : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> target;
  float Dis = 20;
  platform::Ref<platform::GameObject> Player;  // the vehicle halted here
  bool isStop = false;
  bool IsCar = false;
  bool isHelicopter = false;
  platform::Ref<platform::GameObject> flush;

  void update() override;
  void ShootGunHelicopter();

  static void describe(platform::Describe<StopCar>& d);
};

}  // namespace game
