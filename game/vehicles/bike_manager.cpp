/*
 * When enabled, turns the 1-based bike choice into a list index and activates that model, leaving
 * the other entries as they are.
 */
#include "game/vehicles/bike_manager.h"

#include <string>

#include "game/state/game_manager.h"
#include "platform/core/log.h"

namespace game {

void BikeManager::onEnable() {
  const int index = GameManager::Instance().CurrentBike - 1;
  // CurrentBike 0, the initial value, gives index -1 and ends here; an empty entry does too.
  if (index < 0 || index >= static_cast<int>(bikes.size()) || !bikes[static_cast<std::size_t>(index)]) {
    platform::log::warn("BikeManager on " + gameObject().path() + ": GameManager.CurrentBike picks bikes entry " + std::to_string(index) +
                        ", which the scene does not hold (" + std::to_string(bikes.size()) + " entries)");
    return;
  }
  bikes[static_cast<std::size_t>(index)]->setActive(true);
}

void BikeManager::describe(platform::Describe<BikeManager>& d) { d.field("bikes", &BikeManager::bikes); }

}  // namespace game
