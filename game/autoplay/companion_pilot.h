#pragma once
// Runs the big cat the way a player does: the stick forward to run, the look axis to turn, and
// the buttons the level shows. It heads for the nearest objective the mini-map shows (the
// running prisoner, the bag, the officer waiting for it), along the navmesh round what is in the
// way, and taps what comes up: the catch button once it is on the prisoner, the OK of the
// found-bag dialog, the defuse button. Asked to lose, it sits where it is.
#include <string>

#include "game/autoplay/pilot.h"
#include "game/autoplay/tap_finger.h"
#include "platform/core/math.h"

namespace game::autoplay {

class CompanionPilot final : public Pilot {
 public:
  using Pilot::Pilot;
  std::string drive(LevelManager& level) override;

  // Closer than this to an objective it stops pushing on (the level's trigger takes over), metres.
  static constexpr float kArriveDistance = 1.2f;

 private:
  TapFinger finger_;
  platform::vec3 lastPlace_{0};
  double lastHeadway_ = 0;
  double sidestepUntil_ = 0;
  float sidestep_ = 1;
};

}  // namespace game::autoplay
