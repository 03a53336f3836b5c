/*
 * When enabled, activates the model at the chosen index and leaves the other entries as they are.
 */
#include "game/vehicles/car_manager.h"

#include <string>

#include "game/state/game_manager.h"
#include "platform/core/log.h"

namespace game {

void CarManager::onEnable() {
  const int index = GameManager::Instance().CurrentCar;
  // The range is checked while the index is still signed, since a negative one cast to size_t
  // would become huge. An empty entry is refused as well.
  if (index < 0 || index >= static_cast<int>(cars.size()) || !cars[static_cast<std::size_t>(index)]) {
    platform::log::warn("CarManager on " + gameObject().path() + ": GameManager.CurrentCar picks cars entry " + std::to_string(index) +
                        ", which the scene does not hold (" + std::to_string(cars.size()) + " entries)");
    return;
  }
  cars[static_cast<std::size_t>(index)]->setActive(true);
}

void CarManager::describe(platform::Describe<CarManager>& d) { d.field("cars", &CarManager::cars); }

}  // namespace game
