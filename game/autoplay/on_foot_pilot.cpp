#include "game/autoplay/on_foot_pilot.h"

#include <cmath>

#include "fmt/format.h"
#include "game/autoplay/air_targets.h"
#include "game/mission/level_manager.h"
#include "game/npc/character_anim_script.h"
#include "game/npc/npc_attack.h"
#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/item_picked.h"
#include "game/objectives/player_trigger.h"
#include "game/objectives/vehicle_parking_handler.h"
#include "game/objectives/prisoner_catch_script.h"
#include "game/state/level_data.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh.h"
#include "platform/packages/npc/dropped_weapon.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"

namespace game::autoplay {

namespace {
using platform::Input;
using platform::InputSource;
using platform::vec3;

constexpr int kPlayerLayers = (1 << 11) | (1 << 20);
constexpr float kEngageDistance = 30;  // close enough to stop and shoot (aimed beyond kAimDistance)
constexpr float kLoseDistance = 8;     // how close it walks up to the enemies when losing
constexpr float kAimDistance = 8;     // beyond this it aims down the sights
constexpr float kBodyHalfWidth = 0.3f;  // metres either side of the aim point that still hit
constexpr float kCivilianAimHeight = 0.8f;  // a bystander's chest above the feet, cowering or not

float wrapDegrees(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

float yawTowards(const vec3& from, const vec3& to) {
  return glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
}

float pitchTowards(const vec3& from, const vec3& to) {
  const vec3 d = to - from;
  return glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
}

bool isDescendant(const platform::Transform* t, const platform::Transform& of) {
  for (; t; t = t->parent())
    if (t == &of) return true;
  return false;
}

void turn(float yawError, float pitchError) {
  const float k = 0.6f;
  Input::setAxis("Mouse X", std::clamp(yawError * k, -OnFootPilot::kMaxTurnPerFrame, OnFootPilot::kMaxTurnPerFrame),
                 InputSource::Code);
  Input::setAxis("Mouse Y", std::clamp(pitchError * k, -OnFootPilot::kMaxTurnPerFrame, OnFootPilot::kMaxTurnPerFrame),
                 InputSource::Code);
}
}  // namespace

// Where the level's on-foot objective wants the player next: the bag still to be found, then the
// bomb site, or the prisoner to catch; in a level played on foot throughout, a bay still to be
// walked into (where a found bag is handed in). Null when the level has none left.
const platform::Transform* OnFootPilot::objectiveGoal(LevelManager& level) const {
  auto live = [](const platform::Behaviour* b) { return b && b->isActiveAndEnabled(); };
  if (ItemPicked* bag = ItemPicked::instance.get(); live(bag) && !bag->isItemFound) return &bag->transform();
  // A bomb the squad already stands at has been handed over (the cat brought the bag): the
  // fight after it is the objective now, and walking in again would hand it over once more.
  if (BombDiffuse* bomb = BombDiffuse::instance.get(); live(bomb) && !(bomb->bombPolice && bomb->bombPolice->activeSelf()))
    return &bomb->transform();
  if (PrisonerCatchScript* prisoner = PrisonerCatchScript::instance.get(); live(prisoner)) return &prisoner->transform();
  LevelData* data = level.level();
  if (!data) return nullptr;
  // A bay meant for a vehicle is the vehicle's to park in, not the officer's to walk into.
  for (PlayerType mode : data->playerType)
    if (mode != PlayerType::RFPS) return nullptr;
  const platform::Transform* nearest = nullptr;
  float best = 1e9f;
  const vec3 at = level._fPSPlayer ? level._fPSPlayer->transform().position() : vec3(0);
  for (VehicleParking_Handler* bay : platform::findObjectsOfType<VehicleParking_Handler>(false)) {
    if (bay->once || bay->isAI || !live(bay) || !isDescendant(&bay->transform(), data->transform())) continue;
    const float d = glm::length(bay->transform().position() - at);
    if (d < best) {
      best = d;
      nearest = &bay->transform();
    }
  }
  return nearest;
}

// The zone of this level that offers the vehicle the level goes on in, once there is nobody left
// to fight on foot. Null when the level has none.
const platform::Transform* OnFootPilot::vehicleZone(LevelManager& level) const {
  LevelData* data = level.level();
  if (!data) return nullptr;
  for (PlayerTrigger* zone : platform::findObjectsOfType<PlayerTrigger>(false))
    if (zone->isActiveAndEnabled() && zone->playerType != PlayerType::RFPS &&
        isDescendant(&zone->transform(), data->transform()))
      return &zone->transform();
  return nullptr;
}

platform::NPCBrain* OnFootPilot::pickTarget(LevelManager& level, const vec3& eye, bool& visible) const {
  visible = false;
  if (!level.nPCRegistry) return nullptr;
  const int own = level.nPCRegistry->playerFaction;
  platform::NPCBrain* nearestSeen = nullptr;
  platform::NPCBrain* nearest = nullptr;
  platform::NPCBrain* nearestFiring = nullptr;
  float seenDistance = 1e9f, distance = 1e9f, firingDistance = 1e9f;
  const platform::Transform* me = level._fPSPlayer ? &level._fPSPlayer->transform() : nullptr;
  for (platform::NPCBrain* brain : level.nPCRegistry->brains()) {
    if (!brain || !brain->isActiveAndEnabled() || brain->faction == 0 || brain->faction == own) continue;
    const vec3 aim = brain->transform().position() + vec3(0, brain->eyeHeight * 0.8f, 0);
    const float d = glm::length(aim - eye);
    if (d < distance) {
      distance = d;
      nearest = brain;
    }
    if (d < 160 && (d < seenDistance || d < firingDistance) && clearShot(eye, aim, brain->gameObject())) {
      if (d < seenDistance) {
        seenDistance = d;
        nearestSeen = brain;
      }
      // A gun flashing at the officer this last second: the one hurting him comes first.
      auto* gun = brain->gameObject().getComponent<NPCAttack>();
      if (gun && d < firingDistance && me && brain->target.get() == me &&
          platform::Time::time() - gun->shootStartTime < 1.0f) {
        firingDistance = d;
        nearestFiring = brain;
      }
    }
  }
  if (nearestFiring || nearestSeen) {
    visible = true;
    return nearestFiring ? nearestFiring : nearestSeen;
  }
  return nearest;
}

bool OnFootPilot::clearShot(const vec3& eye, const vec3& aim, const platform::GameObject& target) const {
  platform::RaycastHit hit;
  if (!platform::Physics::linecast(eye, aim, hit, ~kPlayerLayers, platform::QueryTriggerInteraction::Ignore)) return true;
  return hit.transform && isDescendant(hit.transform, target.transform());
}

// The nearest gun lying within `reach` metres of the feet, for its rounds.
const platform::DroppedWeapon* OnFootPilot::nearestDroppedGun(const vec3& feet, float reach) const {
  const platform::DroppedWeapon* nearest = nullptr;
  float best = reach;
  for (const platform::DroppedWeapon* gun : platform::findObjectsOfType<platform::DroppedWeapon>(false)) {
    const float d = glm::length(gun->transform().position() - feet);
    if (d < best) {
      best = d;
      nearest = gun;
    }
  }
  return nearest;
}

void OnFootPilot::walkTowards(const vec3& feet, const vec3& goal, float yaw, bool faceIt) {
  platform::NavMeshPath path;
  vec3 next = goal;
  if (platform::NavMesh::calculatePath(feet, goal, path) && path.corners.size() >= 2) {
    next = path.corners[1];
    // A corner underfoot: head for the one after it.
    if (glm::length(vec3(next.x - feet.x, 0, next.z - feet.z)) < 0.4f && path.corners.size() >= 3) next = path.corners[2];
  }
  const float heading = yawTowards(feet, next);
  if (faceIt) turn(wrapDegrees(heading - yaw), 0);
  // The stick in the body's frame: forward along the heading, sideways for the rest.
  const float off = glm::radians(wrapDegrees(heading - yaw));
  float forward = std::cos(off), right = std::sin(off);
  const double now = platform::Time::time();
  if (now < sidestepUntil_) right += 1.0f;  // edge round whatever it is stuck on
  Input::setAxis("Vertical", std::clamp(forward, -1.0f, 1.0f), InputSource::Code);
  Input::setAxis("Horizontal", std::clamp(right, -1.0f, 1.0f), InputSource::Code);
}

// A bystander the post can see (alive, nothing in the way), the nearest first; null when none.
const platform::Transform* OnFootPilot::civilianInSight(const vec3& eye) const {
  const platform::Transform* nearest = nullptr;
  float nearestDistance = 1e9f;
  for (CharacterAnimScript* civilian : platform::findObjectsOfType<CharacterAnimScript>(false)) {
    if (!civilian->isActiveAndEnabled() || civilian->deathOnce) continue;
    const vec3 aim = civilian->transform().position() + vec3(0, kCivilianAimHeight, 0);
    const float d = glm::length(aim - eye);
    if (d < nearestDistance && d < 160 && clearShot(eye, aim, civilian->gameObject())) {
      nearestDistance = d;
      nearest = &civilian->transform();
    }
  }
  return nearest;
}

// The careless marksman's loss: the scope on a bystander and the trigger pulled once the sight
// is on (each shot a fresh press).
std::string OnFootPilot::shootCivilian(LevelManager& level, const vec3& eye, const platform::Transform& bystander) {
  platform::GameObject* body = level._fPSPlayer.get();
  auto* walker = body ? body->getComponent<platform::PlayerWalker>() : nullptr;
  if (!walker) return "waiting for the on-foot player";
  const vec3 aim = bystander.position() + vec3(0, kCivilianAimHeight, 0);
  const float yawError = wrapDegrees(yawTowards(eye, aim) - walker->yaw());
  const float pitchError = pitchTowards(eye, aim) - walker->pitch();
  turn(yawError, pitchError);
  Input::setButton("Zoom", true, InputSource::Code);
  const float distance = glm::length(aim - eye);
  const float tolerance = glm::degrees(std::atan2(kBodyHalfWidth * 0.5f, distance));
  if (std::abs(yawError) < tolerance && std::abs(pitchError) < tolerance) triggerDown_ = !triggerDown_;
  else triggerDown_ = false;
  if (triggerDown_) Input::setButton("Fire", true, InputSource::Code);
  return fmt::format("shoot the bystander {} ({:.0f} m) to lose", bystander.gameObject().name(), distance);
}

std::string OnFootPilot::drive(LevelManager& level) {
  finger_.lift();
  platform::GameObject* body = level._fPSPlayer.get();
  auto* walker = body ? body->getComponent<platform::PlayerWalker>() : nullptr;
  auto* shooter = body ? body->getComponent<platform::ShooterPlayer>() : nullptr;
  if (!walker || !shooter) return "waiting for the on-foot player";
  if (shooter->isDead()) return "dead";

  const vec3 feet = body->transform().position();
  const vec3 eye = walker->camera ? walker->camera->transform().position() : feet + vec3(0, 1.6f, 0);
  const double now = platform::Time::time();
  if (lastHealth_ >= 0 && shooter->hitPoints < lastHealth_) hurtAt_ = now;
  lastHealth_ = shooter->hitPoints;
  const bool underFire = now - hurtAt_ < 3;
  if (glm::length(feet - lastPlace_) > 0.5f) {
    lastPlace_ = feet;
    lastHeadway_ = now;
  }

  // A found bag's dialog waits for its OK (the find, then the handover): read and confirmed.
  if (goal_ == Goal::Win && finger_.tap("ItemButtonOkClicked")) return "confirm the bag's dialog";

  bool visible = false;
  platform::NPCBrain* brain = pickTarget(level, eye, visible);
  const platform::Transform* target = brain ? &brain->transform() : nullptr;
  vec3 aim = brain ? brain->transform().position() + vec3(0, brain->eyeHeight * 0.8f, 0) : eye;
  float distance = brain ? glm::length(aim - eye) : 1e9f;
  // The gang's helicopter is shot at too: one in sight before an enemy out of sight, else the nearer.
  if (level.level()) {
    const AirTarget air = nearestHelicopter(level.level()->transform(), eye, kPlayerLayers);
    if (air.body && (!target || (air.visible && !visible) || (air.visible == visible && air.distance < distance))) {
      target = air.body;
      aim = air.aim;
      distance = air.distance;
      visible = air.visible;
    }
  }
  // No enemy in reach of a shot: the objective comes first (the bag, the bomb, the prisoner;
  // the HUD's button for it is the autoplay player's to tap once it shows).
  if (goal_ == Goal::Win && (!visible || distance > kEngageDistance))
    if (const platform::Transform* goal = objectiveGoal(level)) {
      triggerDown_ = false;
      if (now - lastHeadway_ > 1.5) {
        sidestepUntil_ = now + 0.6;
        lastHeadway_ = now;
      }
      walkTowards(feet, goal->position(), walker->yaw(), true);
      return fmt::format("walk to the objective {} ({:.0f} m)", goal->gameObject().name(),
                         glm::length(goal->position() - feet));
    }
  if (!target) {
    triggerDown_ = false;
    // Nobody left on foot: on into the level's next vehicle, where it offers one.
    if (const platform::Transform* zone = goal_ == Goal::Win ? vehicleZone(level) : nullptr) {
      for (const char* button : {"MakeMeACar", "MakeMeABike"})
        if (finger_.tap(button)) return fmt::format("tap {}", button);
      if (now - lastHeadway_ > 1.5) {
        sidestepUntil_ = now + 0.6;
        lastHeadway_ = now;
      }
      walkTowards(feet, zone->position(), walker->yaw(), true);
      return fmt::format("walk to the vehicle zone {} ({:.0f} m)", zone->gameObject().name(),
                         glm::length(zone->position() - feet));
    }
    return "no enemy left to find";
  }
  const float yawError = wrapDegrees(yawTowards(eye, aim) - walker->yaw());
  const float pitchError = pitchTowards(eye, aim) - walker->pitch();
  const std::string who = target->gameObject().name();

  if (goal_ == Goal::Lose && level.level() && level.level()->isSniper) {
    // One bystander hit is the loss: the gun goes quiet while it comes.
    for (CharacterAnimScript* civilian : platform::findObjectsOfType<CharacterAnimScript>(false))
      if (civilian->deathOnce) return fmt::format("wait for the loss: the bystander {} was hit", civilian->gameObject().name());
    if (const platform::Transform* bystander = civilianInSight(eye)) return shootCivilian(level, eye, *bystander);
  }
  if (goal_ == Goal::Lose) {
    turn(yawError, pitchError);
    if (distance > kLoseDistance) {
      walkTowards(feet, target->position(), walker->yaw(), false);
      return fmt::format("walk into the open towards {} ({:.0f} m) without firing", who, distance);
    }
    return fmt::format("stand in the open before {} ({:.0f} m)", who, distance);
  }

  platform::WeaponSet* weapons = level.playerWeapons.get();
  platform::Weapon* weapon = weapons ? weapons->weapon(weapons->currentEntry()) : nullptr;
  // Out of rounds, or nobody to shoot at just now and running low: the guns the fallen dropped
  // carry more, for walking over them.
  if (weapon && (weapon->bulletsLeft + weapon->ammo == 0 || (!visible && weapon->ammo < 24)))
    if (const platform::DroppedWeapon* gun = nearestDroppedGun(feet, weapon->ammo == 0 && weapon->bulletsLeft == 0 ? 60 : 25)) {
      triggerDown_ = false;
      if (now - lastHeadway_ > 1.5) {
        sidestepUntil_ = now + 0.6;
        lastHeadway_ = now;
      }
      walkTowards(feet, gun->transform().position(), walker->yaw(), true);
      return fmt::format("pick up the rounds of a dropped gun ({:.0f} m)", glm::length(gun->transform().position() - feet));
    }
  if (weapon && weapon->bulletsLeft == 0 && weapon->ammo > 0 && !weapons->isReloading()) {
    Input::setButton("Reload", true, InputSource::Code);
    return "reload";
  }

  // A marksman's post is held: from there every enemy in sight is in range.
  const bool atPost = level.level() && level.level()->isSniper;
  if (atPost && !visible) {
    // Nobody in sight from the post: watch where the nearest one is expected to come out, rather
    // than walk off the roof.
    turn(yawError * 0.2f, pitchError * 0.2f);
    triggerDown_ = false;
    return fmt::format("scan from the post for {} ({:.0f} m)", who, distance);
  }
  if (!visible || (distance > kEngageDistance && !atPost)) {
    if (now - lastHeadway_ > 1.5) {
      sidestepUntil_ = now + 0.6;
      lastHeadway_ = now;
    }
    if (visible) turn(yawError, pitchError);
    walkTowards(feet, target->position(), walker->yaw(), !visible);
    triggerDown_ = false;
    return fmt::format("{} {} ({:.0f} m)", visible ? "close in on" : "walk to", who, distance);
  }

  turn(yawError, pitchError);
  // Hit while standing to shoot: down on one knee, where the gunmen aim low and miss more (at a
  // marksman's post too: the roof edges are low enough to shoot over kneeling).
  if (underFire) Input::setButton("Crouch", true, InputSource::Code);
  // Anything but a close shot goes through the sights (the scope of the rifle in a sniper level).
  if (distance > kAimDistance || (weapon && weapon->stats.scope)) Input::setButton("Zoom", true, InputSource::Code);
  // The sight on the body, and the gun settled: a shot only when its cone, opened by the last
  // shots' bloom and kick, still fits the body at this distance. Shots sprayed wider run the
  // magazine dry with most of them missing.
  const float tolerance = std::min(kFireTolerance, glm::degrees(std::atan2(kBodyHalfWidth, distance)) + 0.3f);
  const bool settled = !weapons || (std::tan(glm::radians(weapons->spread())) * distance < kBodyHalfWidth * 1.6f &&
                                    weapons->recoilKick() < tolerance);
  const bool onTarget = std::abs(yawError) < tolerance && std::abs(pitchError) < tolerance && (settled || distance < 6);
  // A gun whose cone never closes enough at this distance (a shotgun across a yard): step in.
  if (settled || distance < 6) unsettledSince_ = -1;
  else if (unsettledSince_ < 0) unsettledSince_ = now;
  if (unsettledSince_ >= 0 && now - unsettledSince_ > 2 && !atPost) {
    walkTowards(feet, target->position(), walker->yaw(), false);
    triggerDown_ = false;
    return fmt::format("step in on {} ({:.0f} m): the gun's spread is too wide from here", who, distance);
  }
  if (onTarget) {
    // Automatic weapons fire while held; the others need a fresh press for every shot.
    const bool automatic = weapon && weapon->stats.automatic;
    triggerDown_ = automatic ? true : !triggerDown_;
  } else {
    triggerDown_ = false;
  }
  if (triggerDown_) Input::setButton("Fire", true, InputSource::Code);
  return fmt::format("shoot {} ({:.0f} m, {:.1f}° off)", who, distance, std::max(std::abs(yawError), std::abs(pitchError)));
}

}  // namespace game::autoplay
