#pragma once
// A rig's driver for the autoplay player: each frame it reads the scene as a player sees it and
// sets the controls (Input, source Code) it wants held this frame.
#include <string>

#include "game/autoplay/autoplay_player.h"

namespace game {
class LevelManager;
}

namespace game::autoplay {

class Pilot {
 public:
  explicit Pilot(Goal goal) : goal_(goal) {}
  virtual ~Pilot() = default;
  // Sets this frame's controls; returns what it is doing, in words.
  virtual std::string drive(LevelManager& level) = 0;

 protected:
  Goal goal_;
};

}  // namespace game::autoplay
