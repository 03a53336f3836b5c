/*
 * Passes a dismount press to the BikeDrop of the level's current bike, and does nothing without a
 * level, bike or BikeDrop.
 */
#include "game/vehicles/set_bike.h"

#include "game/mission/level_manager.h"
#include "game/vehicles/bike_drop.h"

namespace game {

void SetBike::Bikeexit() {
  LevelManager* lm = LevelManager::Instance();
  if (!lm || !lm->CurrentBike) return;
  if (auto* drop = lm->CurrentBike->getComponent<BikeDrop>()) drop->BikeExitbtn();
}

void SetBike::describe(platform::Describe<SetBike>& d) { d.method("Bikeexit", &SetBike::Bikeexit); }

}  // namespace game
