/*
 * Ties each objective component class to the name by which it is registered, in one call that can
 * be repeated without effect.
 */
#include "game/objectives/module.h"

#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/check_distance.h"
#include "game/objectives/coin_picker.h"
#include "game/objectives/destroy_me.h"
#include "game/objectives/edge_climb_trigger_activate.h"
#include "game/objectives/item_picked.h"
#include "game/objectives/levels_script.h"
#include "game/objectives/pickup_spawner.h"
#include "game/objectives/player_trigger.h"
#include "game/objectives/prisoner_catch_script.h"
#include "game/objectives/spawner.h"
#include "game/objectives/start_enemy.h"
#include "game/objectives/stop_car.h"
#include "game/objectives/vehicle_parking_handler.h"

namespace game::objectives {

void registerModule() {
  // The flag is set before the registrations, so a second call returns at once and no name is
  // registered twice. It is never reset, so the names stay registered once for the whole run.
  static bool done = false;
  if (done) return;
  done = true;
  // The string is the name scene files use, separate from the class name. Renaming a class leaves
  // scenes working, while changing the string breaks those that use it.
  platform::registerType<CheckDistance>("CheckDistance");
  platform::registerType<StopCar>("StopCar");
  platform::registerType<StartEnemy>("StartEnemy");
  platform::registerType<VehicleParking_Handler>("VehicleParking_Handler");
  platform::registerType<LevelsScript>("LevelsScript");
  platform::registerType<PrisonerCatchScript>("PrisonerCatchScript");
  platform::registerType<ItemPicked>("ItemPicked");
  platform::registerType<BombDiffuse>("BombDiffuse");
  platform::registerType<CoinPicker>("CoinPicker");
  platform::registerType<PickupSpawner>("PickupSpawner");
  platform::registerType<Spawner>("Spawner");
  platform::registerType<PlayerTrigger>("PlayerTrigger");
  platform::registerType<EdgeClimbTriggerActivate>("EdgeClimbTriggerActivate");
  platform::registerType<DestroyMe>("DestroyMe");
}

}  // namespace game::objectives
