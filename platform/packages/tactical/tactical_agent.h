#pragma once
// Who a tactically driven character is: its team and what happens to its body after death.
// Health (TacticalHealth), hit boxes (HitBox) and squads (SquadCaptain) read it from here.
//
// Scene data:
//   - type: TacticalAgent
//     teamId: 2               # 0 is the player's side: the player's shots do not count on it
//     bodyDestroyTime: 3      # seconds of game time the body stays after death
//     bodyTransform: "@hips"  # the node that is "where the body is" (pickups drop there); empty = this object
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {

class TacticalAgent final : public Behaviour {
 public:
  int teamId = 1;
  float bodyDestroyTime = 3.0f;
  Ref<Transform> bodyTransform;

  // The body node: `bodyTransform`, or this object's own node.
  Transform& body() const;

  static void describe(Describe<TacticalAgent>& d);
};

}  // namespace platform
