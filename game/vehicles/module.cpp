/*
 * Makes the vehicle components known by name so that scene files can create them.
 */
#include "game/vehicles/module.h"

#include "game/vehicles/bike_drop.h"
#include "game/vehicles/bike_enter.h"
#include "game/vehicles/bike_manager.h"
#include "game/vehicles/bike_spawn.h"
#include "game/vehicles/car_manager.h"
#include "game/vehicles/deer_controllers.h"
#include "game/vehicles/deer_states.h"
#include "game/vehicles/dog.h"
#include "game/vehicles/getaway_start.h"
#include "game/vehicles/set_bike.h"

namespace game::vehicles {

void registerModule() {
  // The flag is set before the first registration, so a repeated call returns at once and no type
  // is registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  // The string is the type's name in scene data; changing it breaks the scenes that use it.
  platform::registerType<BikeSpawn>("BikeSpawn");
  platform::registerType<BikeEnter>("BikeEnter");
  platform::registerType<BikeDrop>("BikeDrop");
  platform::registerType<SetBike>("SetBike");
  platform::registerType<BikeManager>("BikeManager");
  platform::registerType<CarManager>("CarManager");
  platform::registerType<GetawayStart>("GetawayStart");
  platform::registerType<DeerStates>("DeerStates");
  platform::registerType<Dog>("Dog");
  platform::registerType<DeerControllers>("DeerControllers");
}

}  // namespace game::vehicles
