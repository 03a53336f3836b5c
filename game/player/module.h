#pragma once
// The player's side of the fight on foot: the input mapping, the crosshair and health feedback,
// the invincibility look, and the companion's follow camera.
namespace game::player {
void registerModule();
}
