#pragma once
// The 32 physics layers: their names and which pairs collide (content/physics.yaml).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct PhysicsSettings {
  static bool layersCollide(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return true;
    return (matrix()[static_cast<std::size_t>(a)] >> b) & 1u;
  }
  static void setLayersCollide(int a, int b, bool collide);
  static std::array<uint32_t, 32>& matrix();
  static std::array<std::string, 32>& names();
  static void reset();
  // Throws std::runtime_error with "file:line: message".
  static void load(const std::string& file);
};

}  // namespace platform
