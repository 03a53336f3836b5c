/*
 * Keeps the on-foot player's hit points, slows time around death and bullet time, and passes
 * events to the registered listeners. Damage goes through damage(), which ends in either the hurt
 * hook or die(). The game's time scale is shared state: die(), bulletTime(), update() and the
 * dialog routine each write it, so a change to one has to respect the others. update() handles
 * timers and healing; lateUpdate() then shows the result and hands on the companion requests.
 */
#include "platform/packages/shooter/shooter_player.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/packages/shooter/damage_message.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_layers.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace platform {

// Returns the position of the key in the row: 1 to 9, then 10 for the 0 key, and 0 when none is
// pressed. With several pressed in one frame the lowest wins.
int ShooterInput::selectedWeaponKey() const {
  const bool keys[] = {selectWeap1Press, selectWeap2Press, selectWeap3Press, selectWeap4Press, selectWeap5Press,
                       selectWeap6Press, selectWeap7Press, selectWeap8Press, selectWeap9Press, selectWeap0Press};
  for (int i = 0; i < 10; ++i)
    if (keys[i]) return i + 1;
  return 0;
}

PlayerWalker* ShooterPlayer::walker() const { return gameObject().getComponent<PlayerWalker>(); }
WeaponSet* ShooterPlayer::weapons() const { return gameObject().getComponentInChildren<WeaponSet>(true); }

void ShooterPlayer::damage(float amount, GameObject* attacker, bool melee) {
  // The finite test is needed because NaN passes `amount <= 0` as false and would then spoil
  // hitPoints for good.
  if (dead_ || !std::isfinite(amount) || amount <= 0) return;
  // Clamped at 0: a hit of 50 on 30 points leaves 0, not -20. A fatal hit goes to die() and skips
  // the hurt sound and hook.
  hitPoints = std::max(0.0f, hitPoints - amount);
  lastDamageTime_ = Time::time();
  if (hitPoints <= 0) {
    die();
    return;
  }
  if (hurtSound)
    if (auto* src = gameObject().getComponent<AudioSource>()) src->playOneShot(hurtSound);
  // Iterates over a copy, so a hook may add or remove listeners without invalidating the loop.
  auto copy = listeners_;
  for (ShooterListener* l : copy) l->onPlayerHurt(*this, amount, attacker, melee);
}

void ShooterPlayer::Damage(float amount) {
  // The message carries just the amount; attacker and melee come from the context of the send in
  // progress. Without one the damage has no attacker and is not melee.
  const DamageContext* ctx = DamageMessage::current();
  damage(amount, ctx ? ctx->attacker : nullptr, ctx && ctx->melee);
}

void ShooterPlayer::die() {
  // Set before the hooks run, so damage dealt from inside one returns at once and cannot start a
  // second death.
  dead_ = true;
  // Ends bullet time here; otherwise update() could later put the old time scale back over the
  // crawl.
  bulletTimeLeft_ = 0;
  // The game records the loss first; only then does the world slow to a crawl behind the panel.
  auto copy = listeners_;
  for (ShooterListener* l : copy) l->onPlayerDeath(*this);
  Time::setTimeScale(crawlTimeScale);
}

// Leaves the time scale as it stands, so the crawl set by die() lasts until something else changes
// it.
void ShooterPlayer::revive() {
  dead_ = false;
  hitPoints = maxHitPoints;
}

void ShooterPlayer::bulletTime(float seconds) {
  if (dead_ || !std::isfinite(seconds) || seconds <= 0) return;
  // Saved on the first call of a run only. A second call would save the slowed scale, and the game
  // would stay slow afterwards.
  if (bulletTimeLeft_ <= 0) bulletTimeRestore_ = Time::timeScale();
  // The longer time wins, they do not add up: 2 s left and a call for 5 gives 5, not 7.
  bulletTimeLeft_ = std::max(bulletTimeLeft_, seconds);
  Time::setTimeScale(bulletTimeScale);
}

void ShooterPlayer::setCrosshairEnemy(bool enemy) {
  crosshairEnemy_ = enemy;
  if (crosshair) crosshair->setColour(enemy ? crosshairEnemyColour : crosshairColour);
}

bool ShooterPlayer::enemyUnderCrosshair(float distance) const {
  PlayerWalker* w = walker();
  const Transform& eye = w && w->camera ? w->camera->transform() : transform();
  RaycastHit hit;
  // The nearest hit decides, so a character behind a wall does not count.
  if (!Physics::raycast(eye.position(), eye.forward(), hit, distance, kShotMask, QueryTriggerInteraction::Ignore))
    return false;
  return hit.gameObject && hit.gameObject->layer() == kCharacterLayer;
}

void ShooterPlayer::addListener(ShooterListener* l) {
  // Null and repeated registrations are dropped, so a listener hears each event once. The pointers
  // are not owned.
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}
void ShooterPlayer::removeListener(ShooterListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

namespace {
// Shown while the objective dialog is up: the world runs 3 s of real time (the rig settles),
// then stops until the dialog is confirmed. Listeners registered in the same frame are heard.
Routine settleBehindDialog(ShooterPlayer* self) {
  co_await endOfFrame();
  auto open = [self] {
    for (ShooterListener* l : self->listeners())
      if (l->objectiveDialogOpen()) return true;
    return false;
  };
  if (!open()) {
    Time::setTimeScale(1);
    co_return;
  }
  co_await realSeconds(3);
  // Asked again because the dialog may have been confirmed during the 3 s; stopping time then
  // would freeze a running level.
  if (open()) Time::setTimeScale(0);
}
}  // namespace

void ShooterPlayer::onEnable() {
  startRoutine(settleBehindDialog(this));
}

void ShooterPlayer::update() {
  // Bullet time runs on real time: the slow world must not stretch it.
  if (bulletTimeLeft_ > 0) {
    bulletTimeLeft_ -= Time::unscaledDeltaTime();
    if (bulletTimeLeft_ <= 0) {
      bulletTimeLeft_ = 0;
      if (Time::timeScale() == bulletTimeScale) Time::setTimeScale(bulletTimeRestore_);
    }
  }
  if (dead_) return;
  if (input.bulletTimePress) bulletTime(bulletTimeLength);
  // lastDamageTime_ starts far in the past, so a player placed below full health heals without
  // waiting out the delay.
  if (regenerationRate > 0 && hitPoints < maxHitPoints && Time::time() - lastDamageTime_ >= regenerationDelay)
    hitPoints = std::min(maxHitPoints, hitPoints + regenerationRate * Time::deltaTime());
}

void ShooterPlayer::lateUpdate() {
  if (tintCrosshair) setCrosshairEnemy(!dead_ && enemyUnderCrosshair());
  // Rounded up, so 0.4 points reads 1 and a living player is never shown 0.
  int shown = static_cast<int>(std::ceil(hitPoints));
  if (healthText && shown != shownHealth_) {
    healthText->setText(std::to_string(shown));
    shownHealth_ = shown;
  }
  // The companion requests last one frame; whoever commands the ally hears them once.
  if (input.attackdogAi || input.stopdogAi) {
    // Attack wins when both are requested. The flags are cleared before the hooks, so a request
    // made inside one survives to the next frame.
    bool attack = input.attackdogAi;
    input.attackdogAi = input.stopdogAi = false;
    auto copy = listeners_;
    for (ShooterListener* l : copy) l->onCompanionOrder(attack);
  }
}

void ShooterPlayer::describe(Describe<ShooterPlayer>& d) {
  d.field("hitPoints", &ShooterPlayer::hitPoints)
      .field("maxHitPoints", &ShooterPlayer::maxHitPoints)
      .field("regenerationRate", &ShooterPlayer::regenerationRate)
      .field("regenerationDelay", &ShooterPlayer::regenerationDelay)
      .field("crawlTimeScale", &ShooterPlayer::crawlTimeScale)
      .field("bulletTimeScale", &ShooterPlayer::bulletTimeScale)
      .field("bulletTimeLength", &ShooterPlayer::bulletTimeLength)
      .field("crosshair", &ShooterPlayer::crosshair)
      .field("crosshairColour", &ShooterPlayer::crosshairColour)
      .field("crosshairEnemyColour", &ShooterPlayer::crosshairEnemyColour)
      .field("tintCrosshair", &ShooterPlayer::tintCrosshair)
      .field("healthText", &ShooterPlayer::healthText)
      .field("hurtSound", &ShooterPlayer::hurtSound)
      .field("restarting", &ShooterPlayer::restarting)
      .method("Damage", &ShooterPlayer::Damage)
      .method("bulletTime", &ShooterPlayer::bulletTime)
      .method("revive", &ShooterPlayer::revive);
}

}  // namespace platform
