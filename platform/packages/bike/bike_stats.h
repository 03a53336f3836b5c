#pragma once
// The five bikes of the bike shop, in one table: what their panels promise (top speed, the
// acceleration stars) and what the handling is tuned from (0–100 km/h time, mass, wheelie).
#include <span>
#include <string_view>

namespace platform::bike {

struct BikeStats {
  const char* id;        // "bike_1" … "bike_5", as the templates are named
  const char* name;      // as the shop panel shows it
  float topSpeedKmh;     // the panel's top speed
  int acceleration;      // the panel's stars, 1–5
  float zeroTo100;       // seconds from standstill to 100 km/h on flat ground
  float mass;            // kg, bike and rider
  float wheelieAngle;    // degrees the nose comes up on a full-throttle launch
};

std::span<const BikeStats> bikeSpecs();
// The stats with this id, or null.
const BikeStats* findBikeSpec(std::string_view id);

}  // namespace platform::bike
