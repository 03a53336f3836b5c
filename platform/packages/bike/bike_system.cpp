/*
 * Keeps one shared list of riders and one of bikes, and runs through both on each physics step. A
 * std::exception thrown by one entry is logged with its object's path, and the loop goes on to the
 * next.
 */
#include "platform/packages/bike/bike_system.h"

#include <algorithm>
#include <exception>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/packages/bike/bike_ai_rider.h"
#include "platform/packages/bike/bike_controller.h"

namespace platform::bike {
namespace {

// Built on the first call, so it is ready whatever order static objects are initialised in.
std::vector<BikeController*>& bikeList() {
  static std::vector<BikeController*> list;
  return list;
}

std::vector<BikeAIRider*>& riderList() {
  static std::vector<BikeAIRider*> list;
  return list;
}

}  // namespace

void BikeSystem::add(BikeAIRider* r) {
  // Adding twice is harmless: a duplicate entry would think twice per step.
  if (std::find(riderList().begin(), riderList().end(), r) == riderList().end()) riderList().push_back(r);
}
void BikeSystem::remove(BikeAIRider* r) { std::erase(riderList(), r); }

void BikeSystem::add(BikeController* b) {
  if (std::find(bikeList().begin(), bikeList().end(), b) == bikeList().end()) bikeList().push_back(b);
}
void BikeSystem::remove(BikeController* b) { std::erase(bikeList(), b); }
const std::vector<BikeController*>& BikeSystem::bikes() { return bikeList(); }

void BikeSystem::physicsStep(float dt) {
  // The size is read afresh each pass, so a rider added during a think still runs in this step.
  for (std::size_t i = 0; i < riderList().size(); ++i) {
    BikeAIRider* r = riderList()[i];
    if (!r->isActiveAndEnabled()) continue;
    try {
      r->think(dt);
    } catch (const std::exception& e) {
      log::errorf("{}: BikeAIRider: {}", r->gameObject().path(), e.what());
    }
  }
  for (std::size_t i = 0; i < bikeList().size(); ++i) {  // by index: a step may destroy objects
    BikeController* b = bikeList()[i];
    try {
      // No enabled test here, unlike the riders: a disabled bike still needs steps to coast to a
      // stop.
      b->step(dt);
    } catch (const std::exception& e) {
      log::errorf("{}: BikeController: {}", b->gameObject().path(), e.what());
    }
  }
}

}  // namespace platform::bike
