#pragma once
// What the on-foot player of the levels tells the level controller: its death ends the level,
// its scope toggles the scope view, and it asks whether the objective dialog is still open.
#include "game/mission/level_manager.h"
#include "platform/packages/shooter/shooter_listener.h"

namespace game {

class LevelManager::ShooterHooks final : public platform::ShooterListener {
 public:
  explicit ShooterHooks(LevelManager& owner) : owner_(owner) {}
  ~ShooterHooks() override { detach(); }

  void attach(platform::ShooterPlayer& player);
  void detach();

  void onPlayerDeath(platform::ShooterPlayer& player) override;
  void onScopeToggled(bool on) override;
  bool objectiveDialogOpen() const override;

  // Real seconds after the on-foot player's death at which the world leaves its crawl, so the
  // outcome's game-time wait ends and the failed panel comes up (about 3 s after the death).
  static constexpr float kDeathCrawlSeconds = 1.0f;

 private:
  LevelManager& owner_;
  platform::Ref<platform::ShooterPlayer> player_;
};

}  // namespace game
