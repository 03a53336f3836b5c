#pragma once

namespace game::mission {

// Registers the mission runtime's component types (idempotent).
void registerModule();

}  // namespace game::mission
