#include "game/objectives/check_distance.h"

#include "game/objectives/objective_link.h"
#include "game/objectives/vehicle_halt.h"
#include "game/state/game_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/packages/minimap/mini_map_marker.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/physics/physics.h"

namespace game {

using platform::GameObject;
using platform::Transform;

namespace {

bool shown(const platform::Ref<Transform>& node) { return node && node->gameObject().activeInHierarchy(); }

// The gangsters' fight components come from the on-foot enemies; they are reached by type name
// so that a gangster missing one of them still jumps out with the others.
void enableByName(GameObject& o, std::string_view type) {
  if (auto* b = dynamic_cast<platform::Behaviour*>(o.getComponent(type))) b->setEnabled(true);
}

}  // namespace

void CheckDistance::start() {
  if (GameObject* bike = levelElement(ObjectiveLink::Element::CurrentBike)) PlayerBike = &bike->transform();
  if (isHelicopter) {
    invokeRepeating("ShootGunHelicopter", 0, 2);
    return;
  }
  if (Transform* g = transform().find("Gangsters")) Gangsters = &g->gameObject();
}

Transform* CheckDistance::chaser() const {
  if (shown(PlayerBike)) return PlayerBike.get();
  // A car chase: the driver is caught up with where the car is, and put on foot there.
  if (GameObject* car = levelElement(ObjectiveLink::Element::CurrentCar); car && car->activeInHierarchy()) return &car->transform();
  return Player.get();
}

void CheckDistance::update() {
  // Every level of the scene wakes with it, and the controller hides the ones not played only
  // during its set-up; a vehicle of another level must not be caught in that first moment.
  if (!GameManager::Instance().isgamestart) return;
  if (m_VehicalType == EnemyVehicalType::Helecopter && helicopterChase && Helecopter) {
    if (Transform* look = chaser()) Helecopter->transform().lookAt(*look);
  }
  if (isbusLevel) {
    if (Bus && glm::distance(transform().position(), Bus->transform().position()) < Dis) ChaseComplete();
    return;
  }
  Transform* c = chaser();
  if (c && glm::distance(transform().position(), c->position()) < Dis) {
    ChaseComplete();
    helicopterChase = true;
  }
}

void CheckDistance::ChaseComplete() {
  if (isout) return;
  isout = true;
  startRoutine(Out());
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link || link->isRFPS()) return;
  // Off the bike (or out of the car) and on foot where it stopped: the bike's get-off alone would
  // leave the player with no rig at all, facing the gangsters with nothing but the call-bike button.
  const bool wasDriving = link->playerType() == PlayerType::Car;
  link->MakeMeAShooter();
  // The bike's buttons are the rider's; a driver who left the car has no bike to call up.
  if (!wasDriving) {
    showLevelElement(ObjectiveLink::Element::bikeExitButton, false);
    showLevelElement(ObjectiveLink::Element::bikeSpawnButton, true);
  }
  link->crosshire(true);
}

platform::Routine CheckDistance::Out() {
  co_await platform::seconds(0.1);
  if (isbusLevel) {
    if (Bus) haltVehicle(*Bus);
  } else {
    haltVehicle(gameObject());
    if (auto* marker = getComponent<platform::MiniMapMarker>()) marker->removeImmediately();
  }
  switch (m_VehicalType) {
    case EnemyVehicalType::Car:
      startRoutine(delay_enemies());
      break;
    case EnemyVehicalType::ATV:
      if (Gangsters && Gangsters->transform().childCount() > 0) startRoutine(delay_enemies());
      break;
    case EnemyVehicalType::Helecopter:
      if (shown(PlayerBike)) helicopterChase = true;
      break;
    case EnemyVehicalType::Bike:
      break;
  }
}

platform::Routine CheckDistance::delay_enemies() {
  co_await platform::seconds(5);
  if (Gangsters) {
    for (Transform* child : Gangsters->transform().children()) {
      GameObject& g = child->gameObject();
      g.setActive(true);
      if (auto* brain = g.getComponent<platform::NPCBrain>()) brain->setEnabled(true);
      enableByName(g, "NPCAttack");
      enableByName(g, "CharacterDamage");
    }
  }
  if (m_VehicalType == EnemyVehicalType::ATV && Biker) Biker->setActive(false);
}

void CheckDistance::ShootGunHelicopter() {
  if (GameManager::Instance().GameStatus == "Loose") cancelInvoke("ShootGunHelicopter");
  if (!helicopterChase || !HelicopterGun || !Player) return;
  int draw = platform::Random::range(1, 3);
  platform::vec3 from = HelicopterGun->transform().position();
  platform::vec3 to = Player->position();
  platform::vec3 dir = to - from;
  if (glm::length(dir) <= 0) return;
  platform::RaycastHit hit;
  // A round flies through trigger volumes (the zones round the player, a level's vehicle zones):
  // only something solid stops it.
  bool struck = platform::Physics::raycast(from, glm::normalize(dir), hit, 150, platform::kAllLayers,
                                           platform::QueryTriggerInteraction::Ignore);
  if (draw != 2 || !struck) return;
  if (hit.gameObject && hit.gameObject->compareTag("Player")) {
    int character = GameManager::Instance().CurrentChracter;
    float damage = character == 1 ? 8.0f : character == 2 ? 5.0f : 0.0f;
    if (damage > 0) {
      if (auto* player = hit.gameObject->getComponent<platform::ShooterPlayer>()) player->damage(damage, nullptr, false);
    }
  }
  // HelicopterHealthScript's half-second muzzle flash, under this vehicle.
  gameObject().broadcastMessage("stratFlush");
}

void CheckDistance::describe(platform::Describe<CheckDistance>& d) {
  d.field("m_VehicalType", &CheckDistance::m_VehicalType)
      .field("Player", &CheckDistance::Player)
      .field("PlayerBike", &CheckDistance::PlayerBike)
      .field("Dis", &CheckDistance::Dis)
      .field("Gangsters", &CheckDistance::Gangsters)
      .field("HelicopterGun", &CheckDistance::HelicopterGun)
      .field("isbusLevel", &CheckDistance::isbusLevel)
      .field("isHelicopter", &CheckDistance::isHelicopter)
      .field("Bus", &CheckDistance::Bus)
      .field("Biker", &CheckDistance::Biker)
      .field("Helecopter", &CheckDistance::Helecopter)
      .field("helicopterChase", &CheckDistance::helicopterChase)
      .field("isout", &CheckDistance::isout)
      .method("ChaseComplete", &CheckDistance::ChaseComplete)
      .method("Out", &CheckDistance::Out)
      .method("delay_enemies", &CheckDistance::delay_enemies)
      .method("ShootGunHelicopter", &CheckDistance::ShootGunHelicopter);
}

}  // namespace game
