/*
 * Polls the weapon set's shot count and reports a rise to the registry once per frame, however
 * many rounds it covers.
 */
#include "game/player/player_shot_noise.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/shooter/weapon_set.h"

using namespace platform;

namespace game {

void PlayerShotNoise::lateUpdate() {
  auto* weapons = getComponent<WeaponSet>();
  if (!weapons) return;
  const int fired = weapons->shotsFired();
  // heard_ starts at -1, so the first look only records: a count of 5 stays silent until 6.
  if (heard_ >= 0 && fired > heard_) {
    auto* registry = findObjectOfType<NPCRegistry>(false);
    if (registry) registry->shotFired(transform().position(), &transform(), registry->playerFaction);
  }
  heard_ = fired;
}

}  // namespace game
