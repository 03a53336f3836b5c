/*
 * Keeps two process-wide lists, one of cars and one of AI drivers, and walks them in each physics
 * step, drivers before cars, so a car steps after the decisions made for that step. The lists hold
 * plain pointers and own nothing: an object must be removed before it dies, or the next step would
 * call into freed memory.
 */
#include "platform/packages/car/car_system.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"

namespace platform::car {
namespace {

std::vector<CarController*>& carList() {
  static std::vector<CarController*> list;
  return list;
}
std::vector<CarAIDriver*>& driverList() {
  static std::vector<CarAIDriver*> list;
  return list;
}

}  // namespace

void CarSystem::add(CarController* c) {
  // A second add of the same car is ignored; a double entry would step it twice.
  if (std::find(carList().begin(), carList().end(), c) == carList().end()) carList().push_back(c);
}
void CarSystem::remove(CarController* c) { std::erase(carList(), c); }
void CarSystem::add(CarAIDriver* d) {
  if (std::find(driverList().begin(), driverList().end(), d) == driverList().end()) driverList().push_back(d);
}
void CarSystem::remove(CarAIDriver* d) { std::erase(driverList(), d); }
const std::vector<CarController*>& CarSystem::cars() { return carList(); }
const std::vector<CarAIDriver*>& CarSystem::drivers() { return driverList(); }

void CarSystem::physicsStep(float dt) {
  // By index: a driver's or car's step may destroy objects (and so shorten the lists).
  for (std::size_t i = 0; i < driverList().size(); ++i) {
    CarAIDriver* d = driverList()[i];
    if (!d->isActiveAndEnabled()) continue;
    // Caught per driver, so one that throws is logged and the others still think.
    try {
      d->think(dt);
    } catch (const std::exception& e) {
      log::errorf("{}: CarAIDriver: {}", d->gameObject().path(), e.what());
    }
  }
  for (std::size_t i = 0; i < carList().size(); ++i) {
    CarController* c = carList()[i];
    try {
      c->step(dt);
    } catch (const std::exception& e) {
      log::errorf("{}: CarController: {}", c->gameObject().path(), e.what());
    }
  }
}

}  // namespace platform::car
