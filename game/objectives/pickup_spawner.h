#pragma once
// On a tactically driven enemy: drops one pickup where its body lies when it dies (its health
// sends "SpawnPickup" at death).
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"

namespace game {

class PickupSpawner : public platform::Behaviour {
 public:
  bool isRandom = true;
  int pickupIndex = 0;
  std::vector<platform::Asset<platform::Template>> pickups;

  void SpawnPickup();

  static void describe(platform::Describe<PickupSpawner>& d);
};

}  // namespace game
