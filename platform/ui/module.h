#pragma once

namespace platform::ui {

// Registers the interface components, the pointer event system and the pointer scenario commands.
void registerModule();

}  // namespace platform::ui
