/*
 * Writes a vehicle's price with digit grouping into the text below the price image, and shows or
 * hides the image's object.
 */
#include "game/frontend/selection/vehicle_price.h"

#include "game/frontend/selection/selection_screen.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace game {

void showVehiclePrice(platform::ui::Image& price, int value) {
  // Without a Text child the image is still shown, but no number is written.
  if (auto* text = price.gameObject().getComponentInChildren<platform::ui::Text>(true)) text->setText(groupedNumber(value));
  price.gameObject().setActive(true);
}

void hideVehiclePrice(platform::ui::Image& price) { price.gameObject().setActive(false); }

}  // namespace game
