#pragma once
// A parking bay: a trigger volume with a marker mesh, under an object that carries the bay's
// mini-map marker. The player parks by staying inside while the level's parking gauge fills
// (half a gauge a physics step, so the bay is parked on the third step inside); leaving empties
// the gauge. A parked bay counts one objective and either ends the level (isFinal) or moves the
// spawn point and re-spawns the player for the next leg. With isAI it also halts computer-driven
// vehicles that enter.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

class VehicleParking_Handler : public platform::Behaviour {
 public:
  bool carParking = false;
  bool isFinal = false;
  bool isAI = false;
  platform::Ref<platform::Transform> nextSpawnPoint;
  std::vector<platform::Ref<platform::GameObject>> companionObjects;
  bool once = false;

  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  platform::Routine DelayedManager(platform::Ref<platform::Collider> col);

  static void describe(platform::Describe<VehicleParking_Handler>& d);

 private:
  bool countsAsPlayer(const platform::Collider& c) const;
  void hideMarkerMesh();
  // Halts the AI-driven vehicle that `start`'s object (or, with `upwards`, its parents) carries.
  void haltDriven(platform::GameObject& start, bool upwards);
};

}  // namespace game
