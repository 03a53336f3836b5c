#pragma once
namespace game::player {
// Registers the standalone on-foot character (playercontroller, playerrotate, camerarotate,
// weaponselector, the firearms and their variants, grenades, rockets, cases, pickups, sway, body
// pushing, timed removal) and the firing range's pieces for scene files.
void registerModule();
}  // namespace game::player
