#pragma once
// One hand-held firearm of the on-foot character: its pose (hip, aimed, running, retracted), the
// zoom, firing through the shared ray caster, the magazine and reserve, reloading, the muzzle
// flash and ejected cases, and the start of grenade throws and melee strikes. Only the weapon
// the weapon selector shows is active. The variants (machinegun, minigun, shotgun, akimboShooter,
// RPG) derive from it and change what a shot or a reload does.
//
// Scene data (on the weapon object, beside an Animation with the named clips):
//   - type: genericShooter
//     normalposition: [0.2, -0.2, 0.45]   # hip pose (local position)
//     aimposition: [0, -0.12, 0.35]       # down the sight
//     retractPos: [0.2, -0.8, 0.3]        # out of view (grenade, melee)
//     runposition: [0.1, -0.3, 0.35]
//     aimFOV: 45
//     normalFOV: 65
//     speed: 1                            # pose speed, units a second
//     myAudioSource: "@pistol_sounds:AudioSource"    # ready, reload, empty click
//     fireAudioSource: "@pistol:AudioSource"         # the shot (played by the fire clip's event)
//     emptySound/readySound/reloadSound/fireSound: "clip:..."
//     projectilecount: 1
//     spreadNormal: 0.08
//     spreadAim: 0.02
//     force: 500
//     damage: 50
//     range: 100
//     fireAnim/reloadAnim/readyAnim/hideAnim: fire      # clip names
//     fireAnimSpeed: 1.1                  # fire clip length ÷ this = time between shots
//     shell: "template:shell_case"
//     shellPos: "@pistol_ejector"
//     shellejectdelay: 0.05
//     ammo: 200                           # reserve
//     currentammo: 20                     # loaded; also the magazine size
//     muzzle: "@pistol_flash"
//     muzzlesmoke: "@pistol_smoke"        # with a ParticleEmitter
//     clipShell: "@pistol_mag"
//     weaponcamera: "@weapon_camera:Camera"          # optional
//     grenadethrower: "@thrower"
//     meleeweapon: "@baton"
//     rayfirer: "@view"                   # carries raycastfire
//     player: "@player"
#include <string>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class Animation;
class AudioSource;
class Camera;
class GameObject;
class Transform;
}  // namespace platform

namespace game {

class playercontroller;
class raycastfire;
class weaponselector;

class genericShooter : public platform::Behaviour {
 public:
  platform::vec3 normalposition{0}, aimposition{0}, retractPos{0}, runposition{0};
  float aimFOV = 45;
  float normalFOV = 65;
  float weaponnormalFOV = 32;
  float weaponaimFOV = 20;
  float speed = 1;
  platform::Ref<platform::AudioSource> myAudioSource;
  platform::Ref<platform::AudioSource> fireAudioSource;
  platform::Asset<platform::AudioClip> emptySound, readySound, reloadSound, fireSound;
  int projectilecount = 1;
  float inaccuracy = 0.02f;
  float spreadNormal = 0.08f;
  float spreadAim = 0.02f;
  float force = 500;
  float damage = 50;
  float range = 100;
  std::string fireAnim = "fire", reloadAnim = "reload", readyAnim = "ready", hideAnim = "hide";
  float fireAnimSpeed = 1.1f;
  platform::Asset<platform::Template> shell;
  platform::Ref<platform::Transform> shellPos;
  float shellejectdelay = 0;
  int ammo = 200;
  int currentammo = 20;
  int clipSize = 20;
  platform::Ref<platform::Transform> muzzle;
  platform::Ref<platform::Transform> muzzlesmoke;
  platform::Ref<platform::Transform> clipShell;
  platform::Ref<platform::Camera> weaponcamera;
  float runXrotation = 20;
  float runYrotation = 0;
  float nextField = 65;
  float weaponnextfield = 32;
  platform::vec3 wantedrotation{0};
  bool canaim = true;
  bool canfire = true;
  bool canreload = true;
  bool retract = false;
  bool isreloading = false;
  platform::Ref<platform::Transform> grenadethrower;
  platform::Ref<platform::Transform> meleeweapon;
  platform::Ref<platform::Transform> rayfirer;
  platform::Ref<platform::Transform> player;
  platform::Ref<raycastfire> weaponfirer;
  platform::Ref<playercontroller> playercontrol;
  platform::Ref<weaponselector> inventory;
  platform::Ref<platform::Animation> myanimation;

  virtual void fire();
  virtual void reload();
  // Adds reserve rounds and reports them to the selector; a weapon run dry can reload again.
  void pickAmmo(int count);
  void Aim();
  void DisableAim();
  void doNormal();
  void doRetract();
  // Shots fired since the scene started (every variant), for tests and the range's tally.
  int shotsFired = 0;

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;
  static void describe(platform::Describe<genericShooter>& d);

 protected:
  // The "Aim" control (button, or its axis above 0.1); the minigun aims with its trigger.
  virtual bool aimHeld() const;
  static bool fireHeld();
  // Whether a grenade throw or a melee strike may start (the minigun also waits for its spin).
  virtual bool mayStartAction() const { return canfire; }
  // What a variant does every frame after the firearm's own steps.
  virtual void afterFrame() {}
  // Fire step 1: never while paused nor while any clip of the weapon plays.
  bool mayShoot() const;
  bool animationPlaying() const;
  float clipLength(const std::string& clip) const;
  void playClip(const std::string& clip, float speed = 1);
  void playOn(platform::AudioSource* source, const platform::Asset<platform::AudioClip>& clip, float pitch = 1);
  void kick(float lo, float hi);
  void shoot(platform::Transform* fromMuzzle, platform::Transform* smoke);
  void spendRound(platform::Transform* ejector);
  void refill();
  void beginReload();
  void endReload();
  void startMagazineHide(float t);
  virtual platform::Routine reloadSequence(float length);
  platform::Routine magazineHide(float t);
  platform::Routine muzzleFlash(platform::Ref<platform::Transform> flash, platform::Ref<platform::Transform> smoke);
  platform::Routine shellEjection(float t, platform::Ref<platform::Transform> at);
  platform::Routine grenadeThrow();
  platform::Routine meleeStrike();
  platform::Camera* mainCamera() const;

 private:
  void onstart();
};

}  // namespace game
