#pragma once
// How the player moves in a level; scene files name the modes (RFPS, Car, Bike, Dog) or give the number.
#include <cstdint>
#include <span>

#include "platform/core/reflection.h"

namespace game {

enum class PlayerType : int32_t {
  RFPS = 0,  // on foot with firearms
  Car = 1,
  Bike = 2,
  Dog = 3,  // the companion big cat
};

inline std::span<const platform::EnumName> enumNames(PlayerType) {
  static const platform::EnumName names[] = {{"RFPS", 0}, {"Car", 1}, {"Bike", 2}, {"Dog", 3}};
  return names;
}

}  // namespace game
