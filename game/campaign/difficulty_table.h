#pragma once
// How hard each level of a chapter is, as a table in content (content/difficulty/chapter_N.yaml)
// rather than numbers scattered through the level files: per level number, what the level's
// enemies are like and how long the player has. A field a row leaves out keeps what the level
// file and the enemy template give.
//
//   chapter: 6
//   levels:
//   - level: 2
//     enemyHealth: 120       # hit points of each enemy
//     enemyDamage: 3         # NPCAttack.damage: a hit deals 2 × damage to the player
//     enemyInaccuracy: 0.45  # metres each shot may stray on each axis (smaller aims better)
//     enemySight: 40         # metres the enemies see the player from
//     enemyAttackRate: 0.7   # seconds between an enemy's bursts
//     timeLimit: 240         # whole seconds on the level timer; leave it out for an untimed level
#include <optional>
#include <string>
#include <vector>

namespace game::campaign {

struct LevelDifficulty {
  int level = 0;
  std::optional<float> enemyHealth;
  std::optional<float> enemyDamage;
  std::optional<float> enemyInaccuracy;
  std::optional<float> enemySight;
  std::optional<float> enemyAttackRate;
  std::optional<int> timeLimit;
  int line = 0;  // where the row stands in its file, for messages
};

class DifficultyTable {
 public:
  // The level screen offers ten levels a chapter; a table describes no others.
  static constexpr int kLevelsPerChapter = 10;
  static constexpr int kChapters = 7;

  int chapter = -1;
  std::string file;
  std::vector<LevelDifficulty> levels;

  // The row of level `number` (1-based), or none when the table leaves that level as it is.
  const LevelDifficulty* row(int number) const;

  // Reads a table file; throws std::runtime_error naming the file, the line, the level and the
  // field of the first thing wrong with it. `expectedChapter` (from the file's name) must match
  // the chapter the file states, when given.
  static DifficultyTable load(const std::string& file, std::optional<int> expectedChapter = std::nullopt);
  // The file of `chapter` under a content folder.
  static std::string fileFor(const std::string& contentDir, int chapter);
  // The table of `chapter` under the loaded content folder, read once and kept; none when the
  // chapter has no table. Throws as load() does for a bad file (every time it is asked).
  static const DifficultyTable* shipped(int chapter);
  // Every problem with the tables under a content folder's difficulty/ (bad files, files not
  // named after a chapter), one message each; empty when all is well or there is no folder.
  static std::vector<std::string> check(const std::string& contentDir);
};

}  // namespace game::campaign
