#pragma once

namespace game::services {
// The advertising facade's component and the analytics start-up. Idempotent.
void registerModule();
}  // namespace game::services
