#include "game/vehicles/bike_enter.h"

#include "game/mission/level_manager.h"
#include "game/vehicles/bike_drop.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace game {

namespace {
// The object that stands for the body a collider belongs to: its rigid body's, else its own.
platform::GameObject& bodyObject(platform::Collider& c) {
  if (platform::Rigidbody* body = c.attachedRigidbody()) return body->gameObject();
  return c.gameObject();
}
}  // namespace

void BikeEnter::onEnable() {
  LevelManager* lm = LevelManager::Instance();
  Vehicle = lm && lm->CurrentBike ? &lm->CurrentBike->transform() : nullptr;
}

void BikeEnter::onTriggerEnter(platform::Collider& other) {
  platform::GameObject& body = bodyObject(other);
  if (!body.compareTag("Bike")) return;
  Vehicle = &body.transform();
  if (BikeEnterBtn) BikeEnterBtn->setActive(true);
}

void BikeEnter::onTriggerExit(platform::Collider& other) {
  if (!bodyObject(other).compareTag("Bike")) return;
  Vehicle = nullptr;
  if (BikeEnterBtn) BikeEnterBtn->setActive(false);
}

void BikeEnter::CarEnter() { invoke("enter", 0.1f); }

void BikeEnter::enter() {
  LevelManager* lm = LevelManager::Instance();
  if (lm) lm->isRFPS = false;
  // Shown before the level controller had loaded, the volume has no bike yet: the kept one it is.
  platform::Transform* bike = Vehicle ? Vehicle.get() : lm && lm->CurrentBike ? &lm->CurrentBike->transform() : nullptr;
  if (bike)
    if (auto* drop = bike->gameObject().getComponentInParent<BikeDrop>(true)) drop->gameObject().sendMessage("Act");
  if (BikeEnterBtn) BikeEnterBtn->setActive(false);
}

void BikeEnter::describe(platform::Describe<BikeEnter>& d) {
  d.field("BikeEnterBtn", &BikeEnter::BikeEnterBtn)
      .field("Vehicle", &BikeEnter::Vehicle)
      .method("CarEnter", &BikeEnter::CarEnter)
      .method("enter", &BikeEnter::enter);
}

}  // namespace game
