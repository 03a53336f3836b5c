/*
 * Passes the engine clock's unscaled frame time to the input snapshot.
 */
#include "platform/input/input_system.h"

#include "platform/input/input.h"

namespace platform {

void InputSystem::input() { Input::snapshot(Engine::current().clock().unscaledDeltaTime); }

}  // namespace platform
