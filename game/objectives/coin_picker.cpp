/*
 * Gives a coin its short life: enabling it schedules its destruction, and the first touch by an
 * object tagged Player pays out, plays a sound and hides it.
 */
#include "game/objectives/coin_picker.h"

#include "game/frontend/settings/sound_manager.h"
#include "game/objectives/objective_link.h"
#include "platform/core/game_object.h"

namespace game {

void CoinPicker::onEnable() { platform::destroy(&gameObject(), autoVanishTime); }

void CoinPicker::onTriggerEnter(platform::Collider& other) {
  if (!other.compareTag("Player") || once) return;
  // Set before the payout, so a second collider of the player cannot collect again.
  once = true;
  if (ObjectiveLink* link = ObjectiveLink::current()) link->UpdateCoins();
  if (SoundManager* sound = SoundManager::Instance()) sound->playCoinsIncrementSoundLevelComplete();
  gameObject().setActive(false);
}

void CoinPicker::describe(platform::Describe<CoinPicker>& d) {
  d.field("once", &CoinPicker::once).field("autoVanishTime", &CoinPicker::autoVanishTime);
}

}  // namespace game
