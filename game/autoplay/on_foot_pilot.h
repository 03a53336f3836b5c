#pragma once
// Plays on foot: finds the nearest enemy it can see (or walks the navmesh towards the nearest
// one it cannot), turns the view onto it at a human rate, fires when the sight is on the enemy
// and nothing else is in the way, reloads when the magazine is empty, and walks over the guns
// the fallen dropped for their rounds when it runs dry (or low, with nobody in sight). Asked to
// lose, it walks into the open towards the enemies and never fires; at a marksman's post with a
// bystander in sight, it shoots the bystander. With no enemy in reach it walks to the level's
// on-foot objective (the bag, the bomb site, the prisoner, a bay to hand something in at) and
// confirms the found-bag dialogs; with every enemy down it walks into the zone that offers the
// level's next vehicle and presses its button.
#include <string>

#include "game/autoplay/pilot.h"
#include "game/autoplay/tap_finger.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace platform {
class DroppedWeapon;
class GameObject;
class NPCBrain;
class Transform;
}  // namespace platform

namespace game::autoplay {

class OnFootPilot final : public Pilot {
 public:
  using Pilot::Pilot;
  std::string drive(LevelManager& level) override;

  // Degrees a frame the bot turns the view at most: a quick but human flick (about 420°/s).
  static constexpr float kMaxTurnPerFrame = 7.0f;
  // How far off the aim point the view may be for the bot to pull the trigger, degrees.
  static constexpr float kFireTolerance = 2.0f;

 private:
  const platform::Transform* objectiveGoal(LevelManager& level) const;
  const platform::Transform* vehicleZone(LevelManager& level) const;
  // The enemy to fight: in sight and firing at the officer first (the muzzle flash he sees), then
  // the nearest in sight, else the nearest.
  platform::NPCBrain* pickTarget(LevelManager& level, const platform::vec3& eye, bool& visible) const;
  const platform::DroppedWeapon* nearestDroppedGun(const platform::vec3& feet, float reach) const;
  bool clearShot(const platform::vec3& eye, const platform::vec3& aim, const platform::GameObject& target) const;
  // The marksman's loss: a bystander in sight, and the shot at it.
  const platform::Transform* civilianInSight(const platform::vec3& eye) const;
  std::string shootCivilian(LevelManager& level, const platform::vec3& eye, const platform::Transform& bystander);
  void walkTowards(const platform::vec3& feet, const platform::vec3& goal, float yaw, bool faceIt);

  TapFinger finger_;
  bool triggerDown_ = false;
  // Stuck detection: where it stood and when it last made headway.
  platform::vec3 lastPlace_{0};
  double lastHeadway_ = 0;
  double sidestepUntil_ = 0;
  double unsettledSince_ = -1;  // since when the sight has been on but the gun too unsteady to fire
  // What a player feels of the enemy's fire: the health counter dropping.
  float lastHealth_ = -1;
  double hurtAt_ = -1e9;
};

}  // namespace game::autoplay
