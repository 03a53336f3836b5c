/*
 * Stops or restarts a vehicle by switching whichever of four kinds of component its own object
 * carries; each is optional. No earlier state is remembered, so releaseVehicle turns on even a
 * driver or controller that was already off before the halt.
 */
#include "game/objectives/vehicle_halt.h"

#include "platform/core/game_object.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/waypoint/waypoint_mover.h"
#include "platform/physics/rigidbody.h"

namespace game {

bool haltVehicle(platform::GameObject& vehicle) {
  bool found = false;
  if (auto* driver = vehicle.getComponent<platform::car::CarAIDriver>()) {
    driver->setEnabled(false);
    found = true;
  }
  if (auto* car = vehicle.getComponent<platform::car::CarController>()) {
    car->setEnabled(false);
    found = true;
  }
  if (auto* body = vehicle.getComponent<platform::Rigidbody>()) {
    body->setKinematic(true);
    found = true;
  }
  // A helicopter flies its route on a waypoint path rather than on wheels: it holds its hover.
  for (auto* mover : vehicle.getComponents<platform::WaypointMover>()) {
    mover->pause();
    found = true;
  }
  // False means that nothing here could be halted; parents and children are not searched, so the
  // caller must pass the object that carries the components.
  return found;
}

void releaseVehicle(platform::GameObject& vehicle) {
  // The body is made dynamic first, so the controller and the driver come back to one that answers
  // to forces again.
  if (auto* body = vehicle.getComponent<platform::Rigidbody>()) body->setKinematic(false);
  if (auto* car = vehicle.getComponent<platform::car::CarController>()) car->setEnabled(true);
  if (auto* driver = vehicle.getComponent<platform::car::CarAIDriver>()) driver->setEnabled(true);
  for (auto* mover : vehicle.getComponents<platform::WaypointMover>()) mover->resume();
}

}  // namespace game
