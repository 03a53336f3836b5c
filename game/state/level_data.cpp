/*
 * Lists the level's settings for the platform's reflection. The component does no work of its own:
 * other code, such as the bike placing, reads the fields directly.
 */
#include "game/state/level_data.h"

namespace game {

// A new member needs an entry here too, or reflection will not know it and it keeps its header
// default.
void LevelData::describe(platform::Describe<LevelData>& d) {
  d.field("isSniper", &LevelData::isSniper)
      .field("isUnlimitedKills", &LevelData::isUnlimitedKills)
      .field("isdog", &LevelData::isdog)
      .field("isCivilians", &LevelData::isCivilians)
      .field("playerType", &LevelData::playerType)
      .field("SpawnPoint", &LevelData::SpawnPoint)
      .field("sniperTransform", &LevelData::sniperTransform)
      .field("CutScene", &LevelData::CutScene)
      .field("Targethuman", &LevelData::Targethuman)
      .field("AIEnemies", &LevelData::AIEnemies)
      .field("CutSceneTime", &LevelData::CutSceneTime)
      .field("Objective", &LevelData::Objective)
      .field("kills", &LevelData::kills)
      .field("LevelTime", &LevelData::LevelTime)
      .field("ObjectiveString", &LevelData::ObjectiveString);
}

}  // namespace game
