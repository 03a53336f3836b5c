/*
 * Finds the jaw of a companion cat and lists the fields of Dog and DeerStates by the names scene
 * files use.
 */
#include "game/vehicles/dog.h"

#include "game/vehicles/deer_states.h"
#include "platform/anim/figure.h"

namespace game {

// An explicit reference wins. Without one the bone is looked up anew on each call, and the result
// is null if this object has no Figure.
platform::Transform* Dog::jaw() const {
  if (jawTransform) return jawTransform.get();
  if (auto* figure = getComponent<platform::Figure>()) return figure->bone("Jaw");
  return nullptr;
}

void Dog::describe(platform::Describe<Dog>& d) {
  d.field("barkingAnimation", &Dog::barkingAnimation)
      .field("jawTransform", &Dog::jawTransform)
      .field("jawthings", &Dog::jawthings);
}

void DeerStates::describe(platform::Describe<DeerStates>& d) {
  d.field("onGround", &DeerStates::onGround)
      .field("isShooting", &DeerStates::isShooting)
      .field("isAiming", &DeerStates::isAiming)
      .field("isCrouching", &DeerStates::isCrouching)
      .field("isRunning", &DeerStates::isRunning)
      .field("onOverride", &DeerStates::onOverride)
      .field("isFlying", &DeerStates::isFlying);
}

}  // namespace game
