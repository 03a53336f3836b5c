/*
 * Fills the bar at start, then sets `Isdead` in the first update that finds it empty. Nothing here
 * clears the flag, so refilling the bar later does not undo it.
 */
#include "game/player/set_player_health.h"

#include "platform/core/game_object.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

using namespace platform;

namespace game {

void SetPlayerHealth::start() {
  // Without a ShooterPlayer, `ht` keeps what it had.
  if (auto* player = findObjectOfType<ShooterPlayer>(false)) ht = player->healthText;
  if (healthbar) healthbar->setFillAmount(1);
}

void SetPlayerHealth::update() {
  if (healthbar && healthbar->fillAmount() <= 0 && !Isdead) Isdead = true;
}

void SetPlayerHealth::describe(Describe<SetPlayerHealth>& d) {
  d.field("healthbar", &SetPlayerHealth::healthbar).field("ht", &SetPlayerHealth::ht).field("Isdead", &SetPlayerHealth::Isdead);
}

}  // namespace game
