#pragma once
// Puts a chapter's difficulty table to work on the level being set up: the level controller
// calls applyDifficulty once the level is chosen and before its enemies are shown.
#include "game/campaign/difficulty_table.h"

namespace game {
class LevelData;
}

namespace game::campaign {

// Gives every armed enemy of the level (civilians and the police side are left alone) the row's
// health, damage, aim, sight and attack pace: those under its AIEnemies, those that ride in its
// vehicles and those standing in the level itself. Returns the row, whose timeLimit the controller puts on its timer.
void applyRow(const LevelDifficulty& row, LevelData& level);

// The row of `chapter`'s table for level `number`, applied to `level`; none when the chapter
// has no table or the table leaves the level as it is. A table that cannot be read is logged
// with its file, line and field and the level plays as its file describes it.
const LevelDifficulty* applyDifficulty(int chapter, int number, LevelData& level);

}  // namespace game::campaign
