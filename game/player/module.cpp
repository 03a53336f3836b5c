/*
 * Binds component class names to the strings that scene files write after `type:`, so a component
 * named in scene data can be matched to its C++ class. Everything happens in one function: a guard
 * turns repeat calls into no-ops, the component types are registered one after another, and the
 * holster button is declared last. The shown classes live in namespace game, and their names are
 * found unqualified here because game::player is nested inside it.
 */
#include "game/player/module.h"

#include "game/player/akimbo_shooter.h"
#include "game/player/ammo_pickup.h"
#include "game/player/arrow_look_script.h"
#include "game/player/camera_manager.h"
#include "game/player/camerarotate.h"
#include "game/player/dropped_weapon_taker.h"
#include "game/player/change_cross_hair.h"
#include "game/player/explosive_barrel.h"
#include "game/player/firing_range.h"
#include "game/player/generic_shooter.h"
#include "game/player/grenade.h"
#include "game/player/grenade_thrower.h"
#include "game/player/grenadepickup.h"
#include "game/player/gunsway.h"
#include "game/player/input_control.h"
#include "game/player/invincibility_cloak.h"
#include "game/player/ladder_volume.h"
#include "game/player/machinegun.h"
#include "game/player/melee_strike.h"
#include "game/player/minigun.h"
#include "game/player/player_shot_noise.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/player/pushbodies.h"
#include "game/player/range_lane.h"
#include "game/player/range_target.h"
#include "game/player/raycastfire.h"
#include "game/player/rocket.h"
#include "game/player/rpg.h"
#include "game/player/set_guns.h"
#include "game/player/set_player_health.h"
#include "game/player/set_weapon.h"
#include "game/player/shell.h"
#include "game/player/shotgun.h"
#include "game/player/smooth_look_at.h"
#include "game/player/throwgrenade.h"
#include "game/player/wait_and_destroy.h"
#include "game/player/weaponselector.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/core/transform.h"
#include "platform/input/control_names.h"

namespace game::player {

void registerModule() {
  // The flag is raised before the registrations run, so a second call returns at once, even one
  // made while the first is still working. Callers can therefore call this without tracking
  // whether someone else already has.
  static bool done = false;
  if (done) return;
  done = true;
  using platform::registerType;
  // The string is the contract with scene data, not the C++ name. A class can be renamed freely
  // while its string stays, but a changed string no longer matches scenes that use the old one.
  // The mixed capitalisation is part of these names, so keep it.
  registerType<playercontroller>("playercontroller");
  registerType<playerrotate>("playerrotate");
  registerType<camerarotate>("camerarotate");
  registerType<weaponselector>("weaponselector");
  registerType<raycastfire>("raycastfire");
  registerType<genericShooter>("genericShooter");
  registerType<machinegun>("machinegun");
  // minigun derives from genericShooter, yet each has its own entry, so a scene can name either
  // one directly.
  registerType<minigun>("minigun");
  registerType<shotgun>("shotgun");
  registerType<akimboShooter>("akimboShooter");
  registerType<RPG>("RPG");
  registerType<throwgrenade>("throwgrenade");
  registerType<grenade>("grenade");
  registerType<rocket>("rocket");
  registerType<shell>("shell");
  registerType<AmmoPickup>("AmmoPickup");
  registerType<grenadepickup>("grenadepickup");
  registerType<gunsway>("gunsway");
  registerType<pushbodies>("pushbodies");
  registerType<waitAndDestroy>("waitAndDestroy");
  registerType<MeleeStrike>("MeleeStrike");
  registerType<LadderVolume>("LadderVolume");
  registerType<RangeTarget>("RangeTarget");
  registerType<RangeLane>("RangeLane");
  registerType<ExplosiveBarrel>("ExplosiveBarrel");
  registerType<FiringRange>("FiringRange");
  registerType<SetGuns>("SetGuns");
  registerType<SetWeapon>("SetWeapon");
  registerType<InputControl>("InputControl");
  registerType<ChangeCrossHair>("ChangeCrossHair");
  registerType<SetPlayerHealth>("SetPlayerHealth");
  registerType<InvincibilityCloak>("InvincibilityCloak");
  registerType<smoothLookAt>("smoothLookAt");
  registerType<ArrowLookScript>("ArrowLookScript");
  registerType<CameraState>("CameraState");
  registerType<CameraManager>("CameraManager");
  // Its describe() lists no fields, so a scene entry needs nothing beyond the type name.
  registerType<PlayerShotNoise>("PlayerShotNoise");
  registerType<GrenadeThrower>("GrenadeThrower");
  registerType<DroppedWeaponTaker>("DroppedWeaponTaker");
  // The holster toggle: bound to H and the gamepad's Y in the binding table.
  platform::ControlNames::declare(platform::ControlKind::Button, "Inventory");
}

}  // namespace game::player
