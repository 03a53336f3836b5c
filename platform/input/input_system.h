#pragma once
// Takes the input snapshot in the engine's input phase. It runs first in that phase so every
// other input-phase system (the interface's event system) reads this frame's snapshot.
#include "platform/core/engine.h"

namespace platform {

class InputSystem final : public System {
 public:
  static constexpr int kOrder = -1000;
  void input() override;
};

}  // namespace platform
