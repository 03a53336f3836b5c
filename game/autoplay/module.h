#pragma once

namespace game::autoplay {

// Registers the autoplay player's scenario commands (idempotent):
//   autoplay win|lose CHAPTER LEVEL   start the bot for that level (it plays during run/until)
//   autoplay stop                     take the bot's hands off the controls
// and the roots autoplay.outcome ("playing", "won", "lost") and autoplay.doing.
void registerModule();

}  // namespace game::autoplay
