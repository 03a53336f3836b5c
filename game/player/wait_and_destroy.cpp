/*
 * Leaves the whole wait to the platform's delayed destroy, so it needs no timer or update.
 */
#include "game/player/wait_and_destroy.h"

#include "platform/core/transform.h"
#include "platform/core/game_object.h"

namespace game {

void waitAndDestroy::start() { platform::destroy(&gameObject(), waitTime); }

void waitAndDestroy::describe(platform::Describe<waitAndDestroy>& d) { d.field("waitTime", &waitAndDestroy::waitTime); }

}  // namespace game
