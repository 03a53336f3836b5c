#pragma once
namespace platform::shooter {
// Registers the on-foot player's components: ShooterPlayer, PlayerWalker, WeaponSet,
// WeaponPickup, LeanCollider, DamageCounter and ShooterInputFiller.
void registerModule();
}  // namespace platform::shooter
