#pragma once
// Drives the player's car through the controls alone (throttle, brake and steering on the
// input snapshot, as a person on the keys or the touch pedals). Each frame it picks what the
// level wants of the car: the lit parking bay (the next leg's before the final one), else a
// fleeing vehicle to run down (one on the road before a helicopter). It follows the road network towards it, goes straight where there
// is no road or once it is close, rams a chase target and pulls up in a bay and holds the brake
// until the gauge is full. When something holds the car up it backs out, turning the other way.
// Asked to lose, it stays put with the brake on.
#include <string>

#include "game/autoplay/pilot.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/packages/roads/road_pilot.h"

namespace platform {
class Transform;
}

namespace game::autoplay {

class CarPilot final : public Pilot {
 public:
  using Pilot::Pilot;
  std::string drive(LevelManager& level) override;

  // Metres from its goal at which the car leaves the road and heads straight at it.
  static constexpr float kDirectDistance = 18;
  // km/h it rolls into a bay at, and metres from the bay's centre at which it brakes.
  static constexpr float kBayKmh = 14;
  static constexpr float kBayStop = 1.2f;

  enum class Aim { None, Bay, Chase };

 private:
  // What the level wants of the car now; null when nothing.
  platform::Transform* pickGoal(LevelManager& level, const platform::vec3& at, Aim& kind) const;
  // Sets the pedals and the wheel for a wanted speed and a point to steer at.
  void steerAt(const platform::Transform& car, const platform::vec3& aim, float speedKmh, float wantedKmh, double now);

  platform::roads::RoadPilot road_;
  platform::Ref<platform::Transform> plannedFor_;  // what road_ is planned towards
  // Stuck detection: while it wants to go and the car does not, it backs out for a moment.
  double slowSince_ = -1;
  double reverseUntil_ = 0;
  float reverseSteer_ = 0;
};

}  // namespace game::autoplay
