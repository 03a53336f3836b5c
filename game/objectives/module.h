#pragma once
namespace game::objectives {
// Registers the mission objectives' components (chase, parking and car sequences, prisoner,
// bag and bomb, pickups and triggers) for scene files.
void registerModule();
}  // namespace game::objectives
