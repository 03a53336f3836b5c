#pragma once

namespace game::frontend {
// Every front-end component (boot, menus, selection screens, daily bonus, settings, rate
// prompt, interface animations). Idempotent.
void registerModule();
}  // namespace game::frontend
