#pragma once
// The vehicles on the roads, so that a driver can see the one ahead of it in its lane: every car
// and bike joins when it wakes and leaves when destroyed, the player's as well as the AI's.
#include <vector>

#include "platform/core/object.h"

namespace platform {
class Rigidbody;
}

namespace platform::roads {

class Traffic {
 public:
  static void add(Rigidbody* body);
  static void remove(Rigidbody* body);
  // Bodies destroyed without leaving read as empty references.
  static const std::vector<Ref<Rigidbody>>& vehicles();
};

}  // namespace platform::roads
