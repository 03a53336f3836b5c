/*
 * Gives the fight code one interface to the level, so callers such as the helicopter need not know
 * the level controller. A caller asks current() for a link and tests it for null; the default link
 * keeps no state and forwards each call to the LevelManager instance.
 */
#include "game/npc/level_link.h"

#include "game/mission/level_manager.h"
#include "game/state/chapter_script.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/render/camera.h"

namespace game {
namespace {

// The level controller as the fight sees it.
class LevelManagerLink final : public LevelLink {
 public:
  // Fetched anew on each call, so the long-lived adapter never holds on to an old controller. The
  // methods below use it without a null test and rely on callers having just come through
  // current().
  LevelManager* lm() const { return LevelManager::Instance(); }
  void EnemyKilled() override { lm()->EnemyKilled(); }
  void CivilianKilled() override { lm()->CivilianKilled(); }
  void OnLevelCheck(bool isFPSDeath) override { lm()->OnLevelCheck(isFPSDeath); }
  int killed() const override { return lm()->killed; }
  int levelKills() const override {
    LevelData* level = lm()->level();
    return level ? level->kills : 0;
  }
  bool isFreeModeChapter() const override {
    // The index is checked at both ends before use: with three chapters, -1 and 3 both answer
    // false, as does an empty slot.
    const auto& chapters = lm()->chapters;
    int i = GameManager::currentChapter;
    return i >= 0 && i < static_cast<int>(chapters.size()) && chapters[static_cast<std::size_t>(i)] &&
           chapters[static_cast<std::size_t>(i)]->isFreeMode;
  }
  int chapterIndex() const override { return lm()->chapterIndex; }
  // Handed out by reference so that callers can change the controller's counter directly.
  int& Objectives() override { return lm()->Objectives; }
  int& civilainCasualityCount() override { return lm()->civilainCasualityCount; }
  platform::ShooterPlayer* fPSPlayer() const override { return lm()->fPSPlayer.get(); }
  platform::WeaponSet* playerWeapons() const override { return lm()->playerWeapons.get(); }
  platform::GameObject* PlayerMain() const override { return lm()->PlayerMain.get(); }
  platform::Camera* FpsCamera() const override { return lm()->FpsCamera.get(); }
  platform::Camera* WeaponCamera() const override { return lm()->WeaponCamera.get(); }
};

}  // namespace

// A link already set in current_ takes precedence. Otherwise the shared adapter is returned, but
// only while a LevelManager exists, so null means there is no level to report to.
LevelLink* LevelLink::current() {
  if (current_) return current_;
  static LevelManagerLink levelManager;
  return LevelManager::Instance() ? &levelManager : nullptr;
}

}  // namespace game
