#pragma once
// Anything entering switches on another trigger volume (the climb zone above a ledge).
#include "platform/core/component.h"
#include "platform/physics/box_collider.h"

namespace game {

class EdgeClimbTriggerActivate : public platform::Behaviour {
 public:
  platform::Ref<platform::BoxCollider> triggerToActivate;

  void onTriggerEnter(platform::Collider& other) override;

  static void describe(platform::Describe<EdgeClimbTriggerActivate>& d);
};

}  // namespace game
