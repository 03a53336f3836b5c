/*
 * Adds one to the weapon selector's grenade count when collected, through AmmoPickup's collect
 * hook.
 */
#include "game/player/grenadepickup.h"

#include "game/player/weaponselector.h"

namespace game {

void grenadepickup::collect() { inventory->grenade += 1; }

void grenadepickup::describe(platform::Describe<grenadepickup>& d) { d.base<AmmoPickup>(); }

}  // namespace game
