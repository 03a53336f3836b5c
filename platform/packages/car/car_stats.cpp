#include "platform/packages/car/car_stats.h"

#include "platform/packages/driving/stats_table.h"

namespace platform::car {
namespace {

// Health is 100 per armour star; the armoured unit pays for its plates with weight and pickup.
const CarStats kSpecs[] = {
    {"car_1", "Cruiser", 160, 6.0f, 1400, 2, 200},
    {"car_2", "Pursuit Sedan", 190, 5.0f, 1450, 2, 200},
    {"car_3", "Unmarked", 200, 4.6f, 1500, 3, 300},
    {"car_4", "Highway Hawk", 230, 4.0f, 1550, 3, 300},
    {"car_5", "Armoured Unit", 180, 5.8f, 2600, 5, 500},
};

}  // namespace

std::span<const CarStats> carSpecs() { return kSpecs; }

const CarStats* findCarSpec(std::string_view id) { return driving::findById<CarStats>(kSpecs, id); }

}  // namespace platform::car
