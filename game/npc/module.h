#pragma once
namespace game::npc {
// Registers the enemies' and civilians' components for scene files (explosionForce).
void registerModule();
}  // namespace game::npc
