#pragma once
// The kind of a fleeing enemy vehicle; scene files name it or give the number.
#include <cstdint>
#include <span>

#include "platform/core/reflection.h"

namespace game {

enum class EnemyVehicalType : int32_t { Car = 0, ATV = 1, Helecopter = 2, Bike = 3 };

inline std::span<const platform::EnumName> enumNames(EnemyVehicalType) {
  static const platform::EnumName names[] = {{"Car", 0}, {"ATV", 1}, {"Helecopter", 2}, {"Bike", 3}};
  return names;
}

}  // namespace game
