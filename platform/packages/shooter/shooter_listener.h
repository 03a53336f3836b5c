#pragma once
// What the game hears from the on-foot player. The game implements it and registers it with
// ShooterPlayer::addListener (and removes it before it goes away); every hook is optional.
namespace platform {

class GameObject;
class ShooterPlayer;

class ShooterListener {
 public:
  virtual ~ShooterListener() = default;
  // The player's hit points reached 0. Called once per life, before the package slows the game
  // to the crawl time scale; the level's loss is the game's to record here.
  virtual void onPlayerDeath(ShooterPlayer& player) { (void)player; }
  // The player took damage and lives on (a hurt flash, the damage-direction marker).
  virtual void onPlayerHurt(ShooterPlayer& player, float amount, GameObject* attacker, bool melee) {
    (void)player, (void)amount, (void)attacker, (void)melee;
  }
  // The scope went on or off (the scope overlay, the hit marks).
  virtual void onScopeToggled(bool on) { (void)on; }
  // Whether the level's objective dialog is open; asked when the player is shown.
  virtual bool objectiveDialogOpen() const { return false; }
  // The companion ally was told to attack (true) or stop (false).
  virtual void onCompanionOrder(bool attack) { (void)attack; }
};

}  // namespace platform
