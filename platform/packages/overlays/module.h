#pragma once
namespace platform::overlays {
// Registers DamageIndicator, HurtFlash, SlowMotionTint and ScopeVignette.
void registerModule();
}  // namespace platform::overlays
