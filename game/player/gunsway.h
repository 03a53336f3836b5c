#pragma once
// Makes the held weapon lag behind the view: the turn of `root` since the last frame tilts this
// node a little the other way, and it eases back at `speed`.
//
// Scene data:
//   - type: gunsway
//     root: "@player"
//     speed: 3
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class Transform;
}

namespace game {

class gunsway final : public platform::Behaviour {
 public:
  platform::Ref<platform::Transform> root;
  float speed = 3;
  float x = 0, y = 0, oldX = 0, oldY = 0;

  void start() override;
  void update() override;
  static void describe(platform::Describe<gunsway>& d);
};

}  // namespace game
