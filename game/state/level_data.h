#pragma once
// The description of one level, on the level's scene object. Everything here is scene data.
#include <string>
#include <vector>

#include "game/state/player_type.h"
#include "platform/core/game_object.h"

namespace game {

class LevelData : public platform::Behaviour {
 public:
  bool isSniper = false;
  bool isUnlimitedKills = false;
  bool isdog = false;
  bool isCivilians = true;
  std::vector<PlayerType> playerType;  // the level's modes in the order the player goes through them
  platform::Ref<platform::Transform> SpawnPoint;
  platform::Ref<platform::Transform> sniperTransform;
  platform::Ref<platform::GameObject> CutScene;
  platform::Ref<platform::Transform> Targethuman;
  platform::Ref<platform::GameObject> AIEnemies;
  float CutSceneTime = 0;
  int Objective = 0;
  int kills = 0;
  float LevelTime = 0;
  std::string ObjectiveString;

  static void describe(platform::Describe<LevelData>& d);
};

}  // namespace game
