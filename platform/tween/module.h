#pragma once

namespace platform::tween {

// Installs the tween system into each engine the app starts.
void registerModule();

}  // namespace platform::tween
