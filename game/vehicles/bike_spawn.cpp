/*
 * Places the kept bike near the level's spawn point and then fires the mount button's click
 * handlers. Spawn takes the bike from the level controller, and CreatGameObjects uses a temporary
 * probe object to test the space on both sides before moving the bike. The probe must be destroyed
 * on each way out once it has been created.
 */
#include "game/vehicles/bike_spawn.h"

#include "game/mission/level_manager.h"
#include "game/state/level_data.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/ui/button.h"

namespace game {

void BikeSpawn::StartSpawn() {
  Spawn();
  // As if the player pressed the mount button, whether or not the bike found room.
  if (enterbtn) enterbtn->onClick.invoke(*enterbtn, "onClick", {});
}

void BikeSpawn::Spawn() {
  LevelManager* lm = LevelManager::Instance();
  // A null bike is passed on rather than stopped here; CreatGameObjects logs it.
  CreatGameObjects(BikeDistance, 0, lm ? lm->CurrentBike.get() : nullptr);
}

bool BikeSpawn::CreatGameObjects(float dis, float /*height*/, platform::GameObject* Vehical) {
  using platform::vec3;
  LevelManager* lm = LevelManager::Instance();
  LevelData* level = lm ? lm->level() : nullptr;
  if (!level || !level->SpawnPoint) {
    platform::log::warn("BikeSpawn on " + gameObject().path() + ": the current level has no spawn point; the bike is not placed");
    return false;
  }
  const platform::Transform& spawn = *level->SpawnPoint;
  platform::GameObject* probe = platform::GameObject::create("BikeSpawnProbe");
  platform::Transform& node = probe->transform();
  // The clearance lines run 3 below the spawn point, along its own right axis.
  node.setPosition(spawn.position() - vec3(0, 3, 0));
  node.setRotation(spawn.rotation());
  const vec3 at = node.position();
  const vec3 right = node.right();

  // Triggers are zones, not obstacles.
  constexpr auto kSolidOnly = platform::QueryTriggerInteraction::Ignore;
  float offset = 0;
  HitRight = {};
  HitLeft = {};
  // The right side is tested over 1 unit and wins when free. Only when it is blocked is the left
  // tested, over `dis`. With `dis` 4 the offset is +1 on the right or -1 on the left.
  if (platform::Physics::linecast(at, at + right, HitRight, platform::kAllLayers, kSolidOnly)) {
    if (platform::Physics::linecast(at, at - right * dis, HitLeft, platform::kAllLayers, kSolidOnly)) {
      platform::destroy(probe);
      return false;
    }
    offset = -0.25f * dis;
  } else {
    offset = 0.25f * dis;
  }

  if (!Vehical) {
    platform::log::warn("BikeSpawn on " + gameObject().path() + ": no bike was kept for this level; the bike mode cannot start");
    platform::destroy(probe);
    return false;
  }
  Vehical->setActive(true);
  platform::Transform& bike = Vehical->transform();
  // The 2 added here against the 3 taken off above leaves the bike 1 below the spawn point's
  // height, 2 ahead of it.
  bike.setPosition(at + right * offset + vec3(0, 2, 0) + node.forward() * 2.0f);
  bike.setRotation(spawn.rotation());
  platform::destroy(probe);
  return true;
}

void BikeSpawn::describe(platform::Describe<BikeSpawn>& d) {
  d.field("BikeDistance", &BikeSpawn::BikeDistance)
      .field("enterbtn", &BikeSpawn::enterbtn)
      .method("StartSpawn", &BikeSpawn::StartSpawn)
      .method("Spawn", &BikeSpawn::Spawn);
}

}  // namespace game
