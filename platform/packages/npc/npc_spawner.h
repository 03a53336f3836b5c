#pragma once
// Makes characters from a template at its spawn points (round robin), never more alive at once
// than `maxAlive` and, when `totalLimit` is 0 or more, never more in all than that. Spawned
// characters are listed in the scene's registry, and their brains know their spawner
// (`spawned` true), so the game can unregister the dead. With `spawnInterval` above 0 it tops
// the count up by one every interval; spawnCharacters fills it up at once.
//
// Scene data:
//   - type: NPCSpawner
//     characterTemplate: "template:gangster"
//     spawnPoints: ["@sp1", "@sp2"]     # empty = the spawner's own position
//     maxAlive: 5
//     totalLimit: -1                    # -1 = no limit
//     spawnInterval: 0
//     spawnOnStart: true
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class NPCRegistry;

class NPCSpawner final : public Behaviour {
 public:
  Asset<Template> characterTemplate;
  std::vector<Ref<Transform>> spawnPoints;
  int maxAlive = 5;
  int totalLimit = -1;
  float spawnInterval = 0;
  bool spawnOnStart = true;
  Ref<NPCRegistry> registry;
  // The live characters it made, and how many it has made in all.
  std::vector<Ref<GameObject>> spawnedCharacters;
  int spawnedTotal = 0;

  // Spawns until `maxAlive` are alive (or the total limit is reached); returns how many.
  int spawnCharacters();
  // One character at the next spawn point, if the limits allow; null otherwise.
  GameObject* spawnOne();
  // Takes a character off its live list (a death), so another may take its place.
  void unregister(GameObject* character);
  int aliveCount() const;

  void start() override;
  void update() override;

  static void describe(Describe<NPCSpawner>& d);

 private:
  int nextPoint_ = 0;
  double nextSpawn_ = 0;
  bool warned_ = false;
};

}  // namespace platform
