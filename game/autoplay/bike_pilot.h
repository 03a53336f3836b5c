#pragma once
// Rides the bike the way a player does, with the stick alone: up for the throttle, down for the
// brake, sideways to steer. It goes after what the mini-map shows: an enemy vehicle first (it
// follows the streets to it and closes in straight once near), else the nearest objective, where
// it pulls up and gets off through the dismount button, else gunmen on foot, whom it rides up to
// and gets off short of, to fight them on foot. It finds its way along the streets (the
// navmesh), slows for the corners ahead and for what is straight ahead, and backs out when it
// has run into something. Asked to lose, it stays where it is.
#include <string>

#include "game/autoplay/pilot.h"
#include "game/autoplay/tap_finger.h"
#include "platform/core/math.h"

namespace game::autoplay {

class BikePilot final : public Pilot {
 public:
  using Pilot::Pilot;
  std::string drive(LevelManager& level) override;

  // Within this of an objective it pulls up and gets off, metres.
  static constexpr float kArriveDistance = 5;

 private:
  TapFinger finger_;
  double stuckSince_ = -1;
  double reverseUntil_ = 0;
  float reverseSteer_ = 0;
};

}  // namespace game::autoplay
