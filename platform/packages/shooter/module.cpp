/*
 * Registers the shooter components and declares the on-screen stick axes, once per process however
 * often it is called.
 */
#include "platform/packages/shooter/module.h"

#include "platform/input/control_names.h"
#include "platform/packages/shooter/damage_counter.h"
#include "platform/packages/shooter/damage_relay.h"
#include "platform/packages/shooter/lean_collider.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_input_filler.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_pickup.h"
#include "platform/packages/shooter/weapon_set.h"

namespace platform::shooter {

void registerModule() {
  static bool done = false;
  if (done) return;
  // Set before the work starts, so every later call returns at the check above and nothing is
  // registered twice.
  done = true;
  // Scene data picks components by type name, as in "type: DamageRelay", so a new component in
  // this package belongs in this list too.
  registerType<ShooterPlayer>();
  registerType<PlayerWalker>();
  registerType<WeaponSet>();
  registerType<WeaponPickup>();
  registerType<LeanCollider>();
  registerType<DamageCounter>();
  registerType<DamageRelay>();
  registerType<ShooterInputFiller>();
  // The on-screen sticks the filler reads, whether or not a scene has them.
  for (const char* axis : {"Joystick Move X", "Joystick Move Y", "Joystick Look X", "Joystick Look Y"})
    ControlNames::declare(ControlKind::Axis, axis);
}

}  // namespace platform::shooter
