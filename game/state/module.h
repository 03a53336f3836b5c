#pragma once
namespace game::state {
// Registers ChapterScript and LevelData for scene files and the scenario roots
// GameManager.FIELD (GameManager.currentChapter, GameManager.CurrentLevel, ...).
void registerModule();
}  // namespace game::state
