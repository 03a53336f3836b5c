#include "game/autoplay/on_foot_pilot.h"

#include <cmath>

#include "fmt/format.h"
#include "game/mission/level_manager.h"
#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/item_picked.h"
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
// bomb site, or the prisoner to catch. Null when the level has none left.
const platform::Transform* OnFootPilot::objectiveGoal() const {
  auto live = [](const platform::Behaviour* b) { return b && b->isActiveAndEnabled(); };
  if (ItemPicked* bag = ItemPicked::instance.get(); live(bag) && !bag->isItemFound) return &bag->transform();
  if (BombDiffuse* bomb = BombDiffuse::instance.get(); live(bomb)) return &bomb->transform();
  if (PrisonerCatchScript* prisoner = PrisonerCatchScript::instance.get(); live(prisoner)) return &prisoner->transform();
  return nullptr;
}

platform::NPCBrain* OnFootPilot::pickTarget(LevelManager& level, const vec3& eye, bool& visible) const {
  visible = false;
  if (!level.nPCRegistry) return nullptr;
  const int own = level.nPCRegistry->playerFaction;
  platform::NPCBrain* nearestSeen = nullptr;
  platform::NPCBrain* nearest = nullptr;
  float seenDistance = 1e9f, distance = 1e9f;
  for (platform::NPCBrain* brain : level.nPCRegistry->brains()) {
    if (!brain || !brain->isActiveAndEnabled() || brain->faction == 0 || brain->faction == own) continue;
    const vec3 aim = brain->transform().position() + vec3(0, brain->eyeHeight * 0.8f, 0);
    const float d = glm::length(aim - eye);
    if (d < distance) {
      distance = d;
      nearest = brain;
    }
    if (d < seenDistance && d < 160 && clearShot(eye, aim, brain->gameObject())) {
      seenDistance = d;
      nearestSeen = brain;
    }
  }
  if (nearestSeen) {
    visible = true;
    return nearestSeen;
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

std::string OnFootPilot::drive(LevelManager& level) {
  platform::GameObject* body = level._fPSPlayer.get();
  auto* walker = body ? body->getComponent<platform::PlayerWalker>() : nullptr;
  auto* shooter = body ? body->getComponent<platform::ShooterPlayer>() : nullptr;
  if (!walker || !shooter) return "waiting for the on-foot player";
  if (shooter->isDead()) return "dead";

  const vec3 feet = body->transform().position();
  const vec3 eye = walker->camera ? walker->camera->transform().position() : feet + vec3(0, 1.6f, 0);
  const double now = platform::Time::time();
  if (glm::length(feet - lastPlace_) > 0.5f) {
    lastPlace_ = feet;
    lastHeadway_ = now;
  }

  bool visible = false;
  platform::NPCBrain* target = pickTarget(level, eye, visible);
  const vec3 aim = target ? target->transform().position() + vec3(0, target->eyeHeight * 0.8f, 0) : eye;
  const float distance = target ? glm::length(aim - eye) : 1e9f;
  // No enemy in reach of a shot: the objective comes first (the bag, the bomb, the prisoner;
  // the HUD's button for it is the autoplay player's to tap once it shows).
  if (goal_ == Goal::Win && (!visible || distance > kEngageDistance))
    if (const platform::Transform* goal = objectiveGoal()) {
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
    return "no enemy left to find";
  }
  const float yawError = wrapDegrees(yawTowards(eye, aim) - walker->yaw());
  const float pitchError = pitchTowards(eye, aim) - walker->pitch();
  const std::string who = target->gameObject().name();

  if (goal_ == Goal::Lose) {
    turn(yawError, pitchError);
    if (distance > kLoseDistance) {
      walkTowards(feet, target->transform().position(), walker->yaw(), false);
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
    walkTowards(feet, target->transform().position(), walker->yaw(), !visible);
    triggerDown_ = false;
    return fmt::format("{} {} ({:.0f} m)", visible ? "close in on" : "walk to", who, distance);
  }

  turn(yawError, pitchError);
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
    walkTowards(feet, target->transform().position(), walker->yaw(), false);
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
