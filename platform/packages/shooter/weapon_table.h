#pragma once
// The on-foot weapons as one table (content/weapons.yaml): what each gun does per shot, how fast
// it fires, what it holds and how it handles. The weapon shop's panels show the same numbers.
#include <string>
#include <vector>

namespace platform {

struct WeaponStats {
  std::string name;
  float damage = 0;        // per pellet
  int pellets = 1;         // rays per shot (a shotgun's load)
  float interval = 0.1f;   // seconds between shots
  bool automatic = false;  // fires while the trigger is held; otherwise once per press
  int magazine = 1;
  int reserve = 0;         // rounds carried besides the magazine at the start
  int maxReserve = 0;      // most rounds carried besides the magazine
  float reloadTime = 1;
  float spread = 1;        // degrees, half-angle of the cone from the hip, standing still
  float moveSpread = 1;    // degrees added at full walking speed
  float bloom = 0.5f;      // degrees added per shot
  float maxBloom = 4;      // most degrees the bloom adds
  float recoil = 1;        // degrees the view kicks up per shot
  float zoomFov = 50;      // field of view while aiming
  bool scope = false;      // aiming looks through a scope
  float sway = 0;          // degrees the scoped view drifts
  float range = 100;       // metres a shot reaches
  std::string clip;        // the fire sound (a clip of the asset table)

  // Shots per second and damage per trigger pull, as the shop rates them.
  float rate() const { return 1.0f / interval; }
  float damagePerShot() const { return damage * static_cast<float>(pellets); }
};

class WeaponTable {
 public:
  // Reads a table file; throws std::runtime_error naming the file, line, weapon and field of the
  // first thing wrong with it.
  static std::vector<WeaponStats> load(const std::string& file);
  // The table under the loaded content folder (weapons.yaml), read once and kept.
  static const std::vector<WeaponStats>& shipped();
};

}  // namespace platform
