/*
 * Registers the package's component types on the first call; later calls return at the flag, so
 * repeated calls do not register a type twice.
 */
#include "platform/packages/overlays/module.h"

#include "platform/packages/overlays/damage_indicator.h"
#include "platform/packages/overlays/hurt_flash.h"
#include "platform/packages/overlays/scope_vignette.h"
#include "platform/packages/overlays/slow_motion_tint.h"

namespace platform::overlays {

void registerModule() {
  static bool done = false;
  if (done) return;
  done = true;
  registerType<DamageIndicator>();
  registerType<HurtFlash>();
  registerType<SlowMotionTint>();
  registerType<ScopeVignette>();
}

}  // namespace platform::overlays
