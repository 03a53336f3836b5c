#include "game/campaign/level_difficulty.h"

#include <exception>

#include "game/npc/character_damage.h"
#include "game/npc/npc_attack.h"
#include "game/state/level_data.h"
#include "platform/core/log.h"
#include "platform/packages/npc/npc_brain.h"

namespace game::campaign {

namespace {
// The player's side in the npc brain's factions (NPCRegistry's playerFaction).
constexpr int kPoliceFaction = 1;
}  // namespace

void applyRow(const LevelDifficulty& row, LevelData& level) {
  // Every armed enemy of the level, hidden ones too: those under AIEnemies and those a level
  // keeps elsewhere (a carload that gets out when the car pulls up). Bystanders and the police
  // side stay as they are.
  for (platform::NPCBrain* brain : level.gameObject().getComponentsInChildren<platform::NPCBrain>(true)) {
    if (brain->isCivilian() || brain->faction == kPoliceFaction) continue;
    platform::GameObject& enemy = brain->gameObject();
    if (row.enemySight) brain->sightRange = *row.enemySight;
    if (row.enemyAttackRate) brain->attackRate = *row.enemyAttackRate;
    if (auto* attack = enemy.getComponent<NPCAttack>()) {
      if (row.enemyDamage) attack->damage = *row.enemyDamage;
      if (row.enemyInaccuracy) attack->inaccuracy = *row.enemyInaccuracy;
    }
    if (auto* health = enemy.getComponent<CharacterDamage>(); health && row.enemyHealth)
      health->hitPoints = *row.enemyHealth;
  }
}

const LevelDifficulty* applyDifficulty(int chapter, int number, LevelData& level) {
  const DifficultyTable* table = nullptr;
  try {
    table = DifficultyTable::shipped(chapter);
  } catch (const std::exception& e) {
    platform::log::errorf("{}: the difficulty table is not used: {}", level.gameObject().path(), e.what());
    return nullptr;
  }
  const LevelDifficulty* row = table ? table->row(number) : nullptr;
  if (row) applyRow(*row, level);
  return row;
}

}  // namespace game::campaign
