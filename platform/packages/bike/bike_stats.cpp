#include "platform/packages/bike/bike_stats.h"

#include "platform/packages/driving/stats_table.h"

namespace platform::bike {
namespace {

// More stars, a quicker 0–100; the light trail bike and the big cruiser lift the most.
const BikeStats kSpecs[] = {
    {"bike_1", "Patrol 250", 120, 2, 7.0f, 260, 8},
    {"bike_2", "Interceptor 500", 150, 3, 5.2f, 270, 10},
    {"bike_3", "Night Rider", 170, 3, 4.8f, 290, 10},
    {"bike_4", "Trail Hunter", 160, 4, 4.0f, 230, 13},
    {"bike_5", "Chrome Thunder", 200, 5, 3.4f, 340, 12},
};

}  // namespace

std::span<const BikeStats> bikeSpecs() { return kSpecs; }

const BikeStats* findBikeSpec(std::string_view id) { return driving::findById<BikeStats>(kSpecs, id); }

}  // namespace platform::bike
