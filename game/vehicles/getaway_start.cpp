#include "game/vehicles/getaway_start.h"

#include "game/mission/level_manager.h"
#include "game/state/game_manager.h"
#include "game/vehicles/bike_drop.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/physics/rigidbody.h"

namespace game {

namespace {
platform::car::CarAIDriver* driverOf(platform::GameObject& o) { return o.getComponent<platform::car::CarAIDriver>(); }
}  // namespace

void GetawayStart::onEnable() {
  if (released) return;
  // Held with the brakes on: the driver let go, the car controller holds it at a standstill.
  if (auto* driver = driverOf(gameObject())) driver->setEnabled(false);
}

bool GetawayStart::riderReady() const {
  if (!GameManager::Instance().isgamestart) return false;
  if (!waitForRider) return true;
  LevelManager* level = LevelManager::Instance();
  platform::GameObject* bike = level ? level->CurrentBike.get() : nullptr;
  if (!bike || !bike->activeInHierarchy()) return false;
  auto* drop = bike->getComponent<BikeDrop>();
  return drop && drop->opened;
}

void GetawayStart::update() {
  if (released || releasing_ || !riderReady()) return;
  releasing_ = true;
  startRoutine(release());
}

platform::Routine GetawayStart::release() {
  if (headStart > 0) co_await platform::seconds(headStart);
  released = true;
  // Caught while it waited (the catch stops it and makes its body kinematic): it stays stopped.
  if (auto* body = getComponent<platform::Rigidbody>(); body && body->isKinematic()) co_return;
  if (auto* driver = driverOf(gameObject())) driver->setEnabled(true);
}

void GetawayStart::describe(platform::Describe<GetawayStart>& d) {
  d.field("waitForRider", &GetawayStart::waitForRider)
      .field("headStart", &GetawayStart::headStart)
      .field("released", &GetawayStart::released);
}

}  // namespace game
