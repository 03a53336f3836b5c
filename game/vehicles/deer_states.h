#pragma once
// What the companion big cat is doing, and the flags its controller keeps beside that.
#include <cstdint>
#include <span>

#include "platform/core/reflection.h"

namespace game {

// Only normal, onAir and flying have behaviour; vualting is a name the scenes may use.
enum class DeerState : int32_t { normal = 0, onAir = 1, vualting = 2, flying = 3 };

inline std::span<const platform::EnumName> enumNames(DeerState) {
  static const platform::EnumName names[] = {{"normal", 0}, {"onAir", 1}, {"vualting", 2}, {"flying", 3}};
  return names;
}

struct DeerStates {
  bool onGround = false;  // the ground probe found ground this step
  // Declared for the scenes' sake; nothing reads them.
  bool isShooting = false;
  bool isAiming = false;
  bool isCrouching = false;
  bool isRunning = false;
  bool onOverride = false;
  bool isFlying = false;

  static void describe(platform::Describe<DeerStates>& d);
};

}  // namespace game
