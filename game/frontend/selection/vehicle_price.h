#pragma once
// The vehicle screens show their price in the text child of a price image.
#include "platform/ui/image.h"

namespace game {
void showVehiclePrice(platform::ui::Image& price, int value);
void hideVehiclePrice(platform::ui::Image& price);
}  // namespace game
