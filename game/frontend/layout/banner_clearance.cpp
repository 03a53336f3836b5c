/*
 * Pushes an element down by just the overlap with the banner, worked out afresh each frame.
 * lateUpdate clears its earlier shift, asks bannerStrip for the banner's area and converts the
 * overlap from pixels to canvas units.
 */
#include "game/frontend/layout/banner_clearance.h"

#include "game/services/admob_mediation_manager.h"
#include "platform/app/app.h"
#include "platform/core/game_object.h"

namespace game {

bool BannerClearance::bannerStrip(platform::ui::Rect& strip) {
  AdmobMediationManager* ads = AdmobMediationManager::Instance();
  if (!ads || !ads->bannerView || ads->bannerView->isDestroyed()) return false;
  platform::ads::Rect r = ads->bannerView->rect();  // top-left origin
  if (r.width <= 0 || r.height <= 0) return false;
  float screenHeight = static_cast<float>(platform::App::screen().height);
  // Flips the y axis: on a 1920-pixel-high screen, a banner 150 high at the top covers y 1770 to
  // 1920.
  strip.min = {r.x, screenHeight - r.y - r.height};
  strip.max = {r.x + r.width, screenHeight - r.y};
  return true;
}

void BannerClearance::lateUpdate() {
  auto* rt = getComponent<platform::ui::RectTransform>();
  if (!rt) return;
  // Last frame's shift must go first, or the element would be measured where it was pushed instead
  // of where it rests.
  rt->drivenOffset = {0, 0};
  platform::ui::Rect strip;
  platform::ui::Rect at = rt->screenRect();
  // Only an element under the strip, side to side, has to move.
  if (!bannerStrip(strip) || at.max.x <= strip.min.x || at.min.x >= strip.max.x) return;
  // Pixels per canvas unit, measured rather than assumed, so scaled parents count.
  rt->drivenOffset = {0, -1};
  float perUnit = at.max.y - rt->screenRect().max.y;
  rt->drivenOffset = {0, 0};
  if (perUnit > 0) {
    // With the strip's lower edge at 1770, margin 16 and 2 pixels per unit, the limit is 1738; a
    // top edge at 1800 is 62 pixels over and moves down 31 units.
    float over = at.max.y - (strip.min.y - margin * perUnit);
    if (over > 0) rt->drivenOffset.y = -over / perUnit;
  }
  rt->updateLayout();
}

void BannerClearance::onDisable() {
  if (auto* rt = getComponent<platform::ui::RectTransform>()) rt->drivenOffset = {0, 0};
}

void BannerClearance::describe(platform::Describe<BannerClearance>& d) { d.field("margin", &BannerClearance::margin); }

}  // namespace game
