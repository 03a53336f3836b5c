#pragma once
// Shows a lock over a level card (or any button) while its button is not interactable, so a
// card the player cannot play yet never looks like an open one.
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace game {

class LockedMark : public platform::Behaviour {
 public:
  platform::Ref<platform::GameObject> lockIcon;

  void lateUpdate() override;

  static void describe(platform::Describe<LockedMark>& d);
};

}  // namespace game
