/*
 * Schedules its object's destruction as soon as it is enabled, duration seconds later.
 */
#include "game/objectives/destroy_me.h"

#include "platform/core/game_object.h"

namespace game {

void DestroyMe::onEnable() { platform::destroy(&gameObject(), duration); }

void DestroyMe::describe(platform::Describe<DestroyMe>& d) { d.field("duration", &DestroyMe::duration); }

}  // namespace game
