#pragma once
// Keeps a node facing the enemy: the object tagged "Enemy" when the scene starts, or whatever
// `destination` the scene gives. Without one it never turns.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace game {

class smoothLookAt final : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> destination;

  void start() override;
  void update() override;
  static void describe(platform::Describe<smoothLookAt>& d);
};

}  // namespace game
