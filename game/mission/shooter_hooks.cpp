#include "game/mission/shooter_hooks.h"

#include "game/state/game_manager.h"
#include "platform/core/time.h"
#include "platform/packages/shooter/shooter_player.h"

namespace game {

namespace {
// Started on the controller: the shooter sets the crawl right after the death hook returns.
platform::Routine endDeathCrawl(float crawlScale) {
  co_await platform::realSeconds(LevelManager::ShooterHooks::kDeathCrawlSeconds);
  // A pause or a countdown that took over the clock meanwhile keeps its own scale.
  if (platform::Time::timeScale() == crawlScale) platform::Time::setTimeScale(1);
}
}  // namespace

void LevelManager::ShooterHooks::attach(platform::ShooterPlayer& player) {
  detach();
  player_ = &player;
  player.addListener(this);
}

void LevelManager::ShooterHooks::detach() {
  if (player_) player_->removeListener(this);
  player_ = nullptr;
}

void LevelManager::ShooterHooks::onPlayerDeath(platform::ShooterPlayer& player) {
  GameManager::Instance().GameStatus = "Loose";
  owner_.OnLevelCheck(true);
  owner_.startRoutine(endDeathCrawl(player.crawlTimeScale));
}

void LevelManager::ShooterHooks::onScopeToggled(bool on) {
  // ScopeOn toggles; the weapon says which way it went, so a missed toggle cannot invert it.
  if (on != owner_.scopecounter) owner_.ScopeOn();
}

bool LevelManager::ShooterHooks::objectiveDialogOpen() const {
  const auto& dialog = owner_.Game_Elements.objectiveDialog;
  return dialog && dialog->activeInHierarchy();
}

}  // namespace game
