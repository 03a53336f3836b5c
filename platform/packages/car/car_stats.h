#pragma once
// The five cars of the car shop, in one table: what their panels promise (top speed, armour)
// and what the handling is tuned from (0–100 km/h time, mass, health).
#include <span>
#include <string_view>

namespace platform::car {

struct CarStats {
  const char* id;        // "car_1" … "car_5", as the templates are named
  const char* name;      // as the shop panel shows it
  float topSpeedKmh;     // the panel's top speed
  float zeroTo100;       // seconds from standstill to 100 km/h on flat ground
  float mass;            // kg
  int armour;            // the panel's stars, 1–5
  float maxHealth;       // what blasts and rams wear down
};

std::span<const CarStats> carSpecs();
// The stats with this id, or null.
const CarStats* findCarSpec(std::string_view id);

}  // namespace platform::car
