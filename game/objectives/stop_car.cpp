/*
 * Checks the distance from this object to the target on each update and stops the vehicle through
 * haltVehicle the first time it is under Dis. isStop is set before Player is looked at, so the
 * check is used up even when no vehicle is assigned.
 */
#include "game/objectives/stop_car.h"

#include "game/objectives/vehicle_halt.h"

namespace game {

void StopCar::update() {
  if (isStop || !target) return;
  if (!(glm::distance(transform().position(), target->transform().position()) < Dis)) return;
  isStop = true;
  if (!Player) return;
  if (IsCar) {
    haltVehicle(*Player);
  } else if (isHelicopter) {
    haltVehicle(*Player);
    Player->transform().lookAt(target->transform());
    // The first call has no delay and the rest follow every 2 seconds, so a flash switched off in
    // between is shown again.
    invokeRepeating("ShootGunHelicopter", 0, 2);
  }
}

void StopCar::ShootGunHelicopter() {
  if (flush) flush->setActive(true);
}

void StopCar::describe(platform::Describe<StopCar>& d) {
  d.field("target", &StopCar::target)
      .field("Dis", &StopCar::Dis)
      .field("Player", &StopCar::Player)
      .field("isStop", &StopCar::isStop)
      .field("IsCar", &StopCar::IsCar)
      .field("isHelicopter", &StopCar::isHelicopter)
      .field("flush", &StopCar::flush)
      .method("ShootGunHelicopter", &StopCar::ShootGunHelicopter);
}

}  // namespace game
