#pragma once
// A ladder: while the character (the object tagged "Player" with a playercontroller) is inside
// this trigger it climbs — the controller is told the ladder's line, its facing and which way is
// up. Leaving the volume ends the climb.
//
// Scene data (beside a trigger collider, the object turned so +z faces the ladder's rungs):
//   - type: LadderVolume
//     pullDistance: 0.45      # how far in front of the rungs the climber is held
#include "platform/core/component.h"

namespace game {

class LadderVolume final : public platform::Behaviour {
 public:
  float pullDistance = 0.45f;

  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  static void describe(platform::Describe<LadderVolume>& d);
};

}  // namespace game
