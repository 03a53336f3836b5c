#include "game/objectives/vehicle_parking_handler.h"

#include "game/objectives/item_picked.h"
#include "game/objectives/objective_link.h"
#include "game/services/ads_utility.h"
#include "game/state/game_manager.h"
#include "platform/core/time.h"
#include "platform/packages/car/car_ai_driver.h"
#include "platform/packages/car/car_controller.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

using platform::GameObject;
using platform::Transform;

namespace {

platform::ui::Image* gauge() {
  GameObject* filler = levelElement(ObjectiveLink::Element::parkingFiller);
  return filler ? filler->getComponent<platform::ui::Image>() : nullptr;
}

// The nearest T on `o` or above it; with `above`, from its parent on.
template <class T>
T* findUp(GameObject& o, bool above) {
  GameObject* from = above ? o.parentObject() : &o;
  if (!from) return nullptr;
  return above ? from->getComponentInParent<T>(true) : from->getComponent<T>();
}

}  // namespace

bool VehicleParking_Handler::countsAsPlayer(const platform::Collider& c) const {
  // A vehicle's collider may sit on a part below the tagged root that carries the body.
  auto tagged = [&](std::string_view tag) {
    if (c.compareTag(tag)) return true;
    platform::Rigidbody* body = c.attachedRigidbody();
    return body && body->compareTag(tag);
  };
  return tagged("Player") || (carParking && tagged("Bike"));
}

void VehicleParking_Handler::hideMarkerMesh() {
  if (auto* mesh = getComponent<platform::MeshRenderer>()) mesh->setEnabled(false);
}

void VehicleParking_Handler::haltDriven(GameObject& start, bool upwards) {
  auto* driver = findUp<platform::car::CarAIDriver>(start, upwards);
  if (!driver) return;
  driver->setEnabled(false);
  if (auto* car = findUp<platform::car::CarController>(start, upwards)) car->setEnabled(false);
  if (auto* body = findUp<platform::Rigidbody>(start, upwards)) body->setKinematic(true);
  if (auto* marker = findUp<platform::MiniMapMarker>(start, upwards)) marker->hide();
  hideMarkerMesh();
}

void VehicleParking_Handler::onTriggerEnter(platform::Collider& other) {
  if (isAI) {
    haltDriven(other.gameObject(), false);
    haltDriven(other.gameObject(), true);
  }
  if (!countsAsPlayer(other)) return;
  hideMarkerMesh();
  ObjectiveLink* link = ObjectiveLink::current();
  ItemPicked* bag = ItemPicked::instance.get();
  if (link && link->Current() == 5 && bag && !bag->isonce) {
    if (GameObject* dialogue = link->element(ObjectiveLink::Element::returnobjectivedialogue)) {
      dialogue->setActive(true);
      Transform* first = dialogue->transform().childCount() > 0 ? dialogue->transform().child(0) : nullptr;
      Transform* text = first && first->childCount() > 0 ? first->child(0) : nullptr;
      if (auto* t = text ? text->gameObject().getComponent<platform::ui::Text>() : nullptr)
        t->setText("Good Job , Now Knock Down the Gangster Mafia");
    }
    AdsUtility::hideBanner();
    AdsUtility::showBigBanner(BigBannerPosition::Right, false);
    return;
  }
  if (bag && bag->isonce) {
    platform::Time::setTimeScale(1);
    showLevelElement(ObjectiveLink::Element::returnobjectivedialogue, false);
  }
}

void VehicleParking_Handler::onTriggerStay(platform::Collider& other) {
  if (!countsAsPlayer(other)) return;
  platform::ui::Image* fill = gauge();
  if (!fill) return;
  if (fill->fillAmount() != 1.0f) {
    if (!once) fill->setFillAmount(fill->fillAmount() + 0.5f);
    return;
  }
  if (!once) {
    once = true;
    startRoutine(DelayedManager(platform::Ref<platform::Collider>(&other)));
  }
}

void VehicleParking_Handler::onTriggerExit(platform::Collider& other) {
  if (!countsAsPlayer(other)) return;
  if (platform::ui::Image* fill = gauge()) fill->setFillAmount(0);
}

platform::Routine VehicleParking_Handler::DelayedManager(platform::Ref<platform::Collider> col) {
  ObjectiveLink* link = ObjectiveLink::current();
  platform::Ref<platform::Rigidbody> parkedCar;  // the player's car, released again for the next leg
  if (platform::ui::Image* fill = gauge()) fill->setFillAmount(0);
  // Parked after the clock ran out: the level is lost already, and "Parked" over "Loose" would
  // turn the failed panel still to come into a win. The late bay counts nothing.
  if (GameManager::Instance().GameStatus == "Loose") co_return;
  GameManager::Instance().GameStatus = "Parked";
  if (link) link->Objectives() -= 1;
  co_await platform::nextFrame();
  link = ObjectiveLink::current();
  if (isFinal) {
    if (link) link->OnLevelCheck(false);
  } else if (link) {
    if (col) {
      // The vehicle that carried the collider: a bike, then the cat, then a car, each first on
      // the collider's object and then among its parents.
      GameObject& o = col->gameObject();
      GameObject* vehicle = nullptr;
      bool rider = false;  // a bike or the cat, which the player gets off
      auto search = [&](auto&& carries) {
        if (vehicle) return;
        if (carries(o)) {
          vehicle = &o;
          return;
        }
        for (GameObject* p = o.parentObject(); p; p = p->parentObject())
          if (carries(*p)) {
            vehicle = p;
            return;
          }
      };
      search([&](GameObject& g) { return link->isBike(g); });
      search([&](GameObject& g) { return link->isDog(g); });
      rider = vehicle != nullptr;
      search([](GameObject& g) { return g.getComponent<platform::car::CarController>() != nullptr; });
      if (vehicle) {
        if (auto* b = vehicle->getComponentInParent<platform::Rigidbody>(true)) {
          b->setKinematic(true);
          if (!rider) parkedCar = b;
        }
        link->Fade(2, 0);
        co_await platform::realSeconds(0.4);
        link = ObjectiveLink::current();
        if (link && rider) link->getOut(*vehicle);
      }
    }
    if (link) {
      if (Transform* spawn = link->SpawnPoint()) {
        const Transform* from = nextSpawnPoint ? nextSpawnPoint.get() : (col ? &col->transform() : nullptr);
        if (from) {
          spawn->setPosition(from->position());
          spawn->setEulerAngles({0, from->eulerAngles().y, 0});
        }
      }
      link->SpawnPlayer();
    }
    // The car was held still for the fade and the move; the next leg is driven in it, and a
    // body left kinematic would hold it at the new spawn point for good.
    if (parkedCar) parkedCar->setKinematic(false);
  }
  for (auto& o : companionObjects)
    if (o) o->setActive(false);
  if (ItemPicked* bag = ItemPicked::instance.get())
    if (bag->policeMan) bag->policeMan->gameObject().setActive(false);
  if (GameObject* parent = gameObject().parentObject())
    if (auto* marker = parent->getComponent<platform::MiniMapMarker>()) marker->setEnabled(false);
}

void VehicleParking_Handler::describe(platform::Describe<VehicleParking_Handler>& d) {
  d.field("carParking", &VehicleParking_Handler::carParking)
      .field("isFinal", &VehicleParking_Handler::isFinal)
      .field("isAI", &VehicleParking_Handler::isAI)
      .field("nextSpawnPoint", &VehicleParking_Handler::nextSpawnPoint)
      .field("companionObjects", &VehicleParking_Handler::companionObjects)
      .field("once", &VehicleParking_Handler::once);
}

}  // namespace game
