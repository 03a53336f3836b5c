#pragma once
#include <span>

#include "platform/core/reflection.h"

namespace game {

// Which side of the screen the big banner sits on.
enum class BigBannerPosition { Left = 0, Right = 1 };

inline std::span<const platform::EnumName> enumNames(BigBannerPosition) {
  static const platform::EnumName names[] = {{"Left", 0}, {"Right", 1}};
  return names;
}

}  // namespace game
