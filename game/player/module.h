#pragma once
namespace game::player {
// Registers the player's side of the fight on foot for scene files: the input mapping, the
// crosshair and health feedback, the invincibility look, the companion's follow camera, and the
// standalone on-foot character (playercontroller, playerrotate, camerarotate, weaponselector, the
// firearms and their variants, grenades, rockets, cases, pickups, sway, body pushing, timed
// removal) with the firing range's pieces.
void registerModule();
}  // namespace game::player
