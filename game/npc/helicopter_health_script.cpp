/*
 * Takes damage into a health count and lets update notice when it has run out, so the destruction
 * starts from the frame loop and not inside the hit. That one pass frees the wreck from its
 * vehicle, makes it fall and shows the explosion, while a delayed call reports the loss to the
 * level and the game manager. The gun flash is a separate pair of calls that shows an object and
 * hides it again.
 */
#include "game/npc/helicopter_health_script.h"

#include "game/npc/level_link.h"
#include "game/state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/physics/rigidbody.h"

using namespace platform;

namespace game {

void HelicopterHealthScript::ApplyDamadge(float damadge) {
  // Health may go below zero: hits of 150 and 80 on 200 leave -30, which update treats like zero.
  // Once the destruction has begun, further hits change nothing.
  if (!helicopterDestroy) helicopterHealth -= damadge;
}

void HelicopterHealthScript::update() {
  // The flag is set on the first pass that finds no health left, so the steps below run once.
  if (helicopterHealth > 0 || helicopterDestroy) return;
  helicopterDestroy = true;
  // The marker is searched for through the parents, so this has to come before the wreck is
  // detached from them.
  if (auto* marker = gameObject().getComponentInParent<MiniMapMarker>(true)) marker->removeImmediately();
  invoke("WaitToDestroy", 3);
  if (auto* vehicle = gameObject().getComponentInParent<car::CarController>(true)) {
    GameObject* vehicleObject = &vehicle->gameObject();
    if (vehicleObject != &gameObject()) {
      // Detaching comes first because destroying the vehicle would take its children, this object
      // included. If the vehicle component sits on this very object, neither step applies and it
      // goes with the delayed destroy below.
      transform().setParent(nullptr);
      destroy(vehicleObject);
    }
  }
  // This must stay later than the 3 s call above, or the object would be gone before its loss is
  // counted.
  destroy(&gameObject(), 4);
  // The wreck falls as a body of 500 kg. A helicopter that flew on a kinematic body of its own
  // lets that one go rather than stacking a second on the same object.
  Rigidbody* wreck = getComponent<Rigidbody>();
  if (!wreck) wreck = gameObject().addComponent<Rigidbody>();
  wreck->mass = 500;
  wreck->setKinematic(false);
  if (Explosion) Explosion->setActive(true);
}

void HelicopterHealthScript::WaitToDestroy() {
  if (LevelLink* level = LevelLink::current()) {
    // Objectives returns a reference, so this lowers the level's own counter, and it does so
    // before the check that follows.
    level->Objectives() -= 1;
    level->OnLevelCheck(false);
  }
  GameManager::Instance().CarObjectives -= 1;
}

void HelicopterHealthScript::stratFlush() {
  if (flush) flush->setActive(true);
  invoke("WaitToDestroyFlush", 0.5f);
}

void HelicopterHealthScript::WaitToDestroyFlush() {
  if (flush) flush->setActive(false);
}

void HelicopterHealthScript::describe(Describe<HelicopterHealthScript>& d) {
  d.field("helicopterHealth", &HelicopterHealthScript::helicopterHealth)
      .field("helicopterDestroy", &HelicopterHealthScript::helicopterDestroy)
      .field("WheelObject", &HelicopterHealthScript::WheelObject)
      .field("Explosion", &HelicopterHealthScript::Explosion)
      .field("radius", &HelicopterHealthScript::radius)
      .field("power", &HelicopterHealthScript::power)
      .field("flush", &HelicopterHealthScript::flush)
      .method("ApplyDamadge", &HelicopterHealthScript::ApplyDamadge)
      .method("stratFlush", &HelicopterHealthScript::stratFlush)
      .method("WaitToDestroy", &HelicopterHealthScript::WaitToDestroy)
      .method("WaitToDestroyFlush", &HelicopterHealthScript::WaitToDestroyFlush);
}

}  // namespace game
