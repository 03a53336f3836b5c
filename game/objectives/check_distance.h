#pragma once
// On a fleeing enemy vehicle: once the player (on the bike or in the car when it is out, else on
// foot) comes within `Dis`, the vehicle is halted, the rider or driver is put on foot, and either
// the gangsters riding
// in it jump out five seconds later and fight, or the helicopter turns on the player and its gun
// starts firing.
#include "game/objectives/enemy_vehical_type.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class CheckDistance : public platform::Behaviour {
 public:
  EnemyVehicalType m_VehicalType = EnemyVehicalType::Car;
  platform::Ref<platform::Transform> Player;
  platform::Ref<platform::Transform> PlayerBike;
  float Dis = 20;
  platform::Ref<platform::GameObject> Gangsters;
  platform::Ref<platform::GameObject> HelicopterGun;
  bool isbusLevel = false;
  bool isHelicopter = false;
  platform::Ref<platform::GameObject> Bus;
  platform::Ref<platform::GameObject> Biker;
  platform::Ref<platform::GameObject> Helecopter;
  bool helicopterChase = false;
  bool isout = false;

  void start() override;
  void update() override;
  void ChaseComplete();
  platform::Routine Out();
  platform::Routine delay_enemies();
  void ShootGunHelicopter();

  static void describe(platform::Describe<CheckDistance>& d);

 private:
  // The bike while it is out, else the player's car while it is out, else the player on foot.
  platform::Transform* chaser() const;
};

}  // namespace game
