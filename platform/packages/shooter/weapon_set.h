#pragma once
// The on-foot weapon set: an ordered list of the weapons of the weapon table (entries 1 … 6;
// entry 6 is the sniper rifle), one of them in hand. It fires at each weapon's rate from the
// view's centre with a spread that blooms while moving and firing and closes when aiming or
// low, kicks the view and lets it recover, reloads in each weapon's time (firing and switching
// wait), holsters and draws on a switch, zooms the view camera, swings a melee blow and takes
// ammunition and weapons from pickups. Hits reach what they strike as the "Damage" message.
//
// Empty magazine: pulling the trigger clicks (no shot) and, with rounds in reserve, starts the
// reload at once.
//
// Scene data (all optional):
//   - type: WeaponSet
//     tableFile: ""          # a weapon table other than the content's weapons.yaml
//     startEntry: 1          # armed before the first frame unless the game armed one already
//     holsterTime: 0.2       # seconds to put the old weapon away on a switch
//     drawTime: 0.35         # seconds to bring the new one up
//     normalFov: 0           # the view's field of view unzoomed; 0 = the camera's own
//     zoomSpeed: 6           # zoom blend per second
//     aimSpread: 0.4  scopeSpread: 0.05  crouchSpread: 0.7  proneSpread: 0.5   # spread factors
//     bloomRecovery: 6       # degrees of bloom lost per second
//     recoilRecovery: 9      # share of the view kick lost per second (exponential)
//     meleeDamage: 40  meleeRange: 1.8  meleeInterval: 0.6
//     ammoText: "@ammo:Text" # "magazine / reserve" of the weapon in hand
//     audioSource: "@player:AudioSource"
//     emptySound: "clip:…"   # the dry click; optional
//     hitMask: -1050625      # layers shots strike (bit n = layer n); default all but 11 and 20
//     models: ["@pistol", …] # the view models, one per entry: the one in hand is shown, dipping
//                            # out of view while it is put away, brought up or reloaded
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/packages/shooter/weapon_table.h"

namespace platform {

namespace ui {
class Text;
}  // namespace ui
class AudioSource;
class Camera;
class GameObject;
class ShooterPlayer;

// One weapon of the set: its table entry and what it holds now.
struct Weapon {
  WeaponStats stats;
  bool haveWeapon = true;  // carried; switching skips the others
  int bulletsLeft = 0;     // in the magazine
  int ammo = 0;            // in reserve
  int maxAmmo = 0;         // most in reserve
};

// What the latest shot struck, for effects and tests.
struct ShotHit {
  bool hit = false;
  Ref<GameObject> object;
  vec3 point{0};
  float distance = 0;
  float damage = 0;
};

enum class WeaponPhase { Ready, Holstering, Drawing, Reloading };

class WeaponSet final : public Behaviour {
 public:
  std::string tableFile;
  int startEntry = 1;
  float holsterTime = 0.2f, drawTime = 0.35f;
  float normalFov = 0, zoomSpeed = 6;
  float aimSpread = 0.4f, scopeSpread = 0.05f, crouchSpread = 0.7f, proneSpread = 0.5f;
  float bloomRecovery = 6, recoilRecovery = 9;
  float meleeDamage = 40, meleeRange = 1.8f, meleeInterval = 0.6f;
  Ref<ui::Text> ammoText;
  Ref<AudioSource> audioSource;
  Asset<AudioClip> emptySound;
  int hitMask;
  std::vector<Ref<Transform>> models;

  WeaponSet();

  int weaponCount() const { return static_cast<int>(weapons_.size()); }
  // Entries count from 1; null outside the list.
  Weapon* weapon(int entry);
  Weapon* current();
  int currentEntry() const { return current_ + 1; }

  // Takes `entry` into hand at once (drawn over drawTime): the level-start choice. An entry
  // outside the list or not carried falls back to the first carried one (logged).
  void armEntry(int entry);
  // Puts the weapon in hand away and draws `entry`; refused (false) while reloading, switching
  // or when `entry` is the one in hand, outside the list or not carried.
  bool selectEntry(int entry);
  bool selectNext();
  bool selectPrevious();
  // Starts a reload; refused when busy, full or out of reserve.
  bool reload();
  // A melee swing with the weapon in hand; refused while busy or mid-swing.
  bool melee();

  // Rounds into an entry's reserve, up to its most; returns how many it took.
  int addAmmo(int entry, int rounds);
  // Carries `entry` (with `rounds` in reserve); false when outside the list.
  bool giveWeapon(int entry, int rounds);

  WeaponPhase phase() const { return phase_; }
  bool isReloading() const { return phase_ == WeaponPhase::Reloading; }
  bool isSwitching() const { return phase_ == WeaponPhase::Holstering || phase_ == WeaponPhase::Drawing; }
  // Seconds left of the reload or switch in progress.
  float phaseTimeLeft() const { return phaseLeft_; }
  bool isAiming() const { return aiming_; }
  // 0 unzoomed … 1 fully zoomed.
  float zoomBlend() const { return zoom_; }
  bool isScoped() const { return scoped_; }
  // The half-angle of the shot cone now, degrees.
  float spread() const;
  // Degrees the view is kicked up now, and the scope's drift (yaw, pitch).
  float recoilKick() const { return kick_; }
  vec2 swayOffset() const { return sway_; }
  // Seconds left of the melee swing, and whether the blow is still live.
  float meleeSwingDelay() const { return meleeLeft_; }
  bool meleeActive() const { return meleeLeft_ > meleeInterval * 0.5f; }
  int shotsFired() const { return shotsFired_; }
  int dryFires() const { return dryFires_; }
  const ShotHit& lastHit() const { return lastHit_; }

  ShooterPlayer* player() const;
  Camera* viewCamera() const;

  void awake() override;
  void start() override;
  void update() override;
  static void describe(Describe<WeaponSet>& d);

 private:
  void loadTable();
  void handleInput();
  void fireOnce();
  void finishPhase();
  void updateView(float dt);
  void showAmmo();
  void showModel();
  int firstCarried() const;
  bool cycle(int step);
  ShotHit cast(const vec3& origin, const vec3& dir, float range, float damage, bool melee);

  std::vector<Weapon> weapons_;
  int current_ = -1;
  int pending_ = -1;
  bool armed_ = false;
  WeaponPhase phase_ = WeaponPhase::Ready;
  float phaseLeft_ = 0;
  double nextShot_ = 0;
  float bloom_ = 0, kick_ = 0, zoom_ = 0;
  vec2 sway_{0};
  bool aiming_ = false, scoped_ = false;
  bool triggerWasHeld_ = false;
  float meleeLeft_ = 0;
  int shotsFired_ = 0, dryFires_ = 0;
  ShotHit lastHit_;
  std::string shownAmmo_ = "\x01";
  std::vector<vec3> modelRest_;
};

}  // namespace platform
