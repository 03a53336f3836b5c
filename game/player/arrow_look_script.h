#pragma once
#include "platform/core/component.h"

namespace game {

// Marks the arrow pointer's node in the scene; it has no behaviour of its own.
class ArrowLookScript final : public platform::Behaviour {
 public:
  static void describe(platform::Describe<ArrowLookScript>&) {}
};

}  // namespace game
