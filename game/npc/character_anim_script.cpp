/*
 * Picks a civilian's movement clip from its brain and speed, and runs its death as a cycle that
 * ends with the civilian back in play. A trigger contact and the damage message lead into the same
 * sequence, which halts movement, counts the casualty and starts the routine that hides the body,
 * judges the level and restores it. The flags once and deathOnce bar a second death until that
 * routine clears them.
 */
#include "game/npc/character_anim_script.h"

#include <glm/geometric.hpp>

#include "game/npc/level_link.h"
#include "game/state/game_manager.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/packages/npc/npc_brain.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/waypoint/waypoint_mover.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

using namespace platform;

namespace game {
namespace {
constexpr int kFreeModeChapter = 3;

bool playClip(GameObject& o, const char* clip) {
  auto* animation = o.getComponent<Animation>();
  return animation && animation->hasClip(clip) && animation->play(clip);
}
}  // namespace

void CharacterAnimScript::onEnable() {
  SplineMove = getComponent<WaypointMover>();
  if (!deathSound) deathSound = getComponent<AudioSource>();  // the civilian's own voice, unless the scene names one
  brain_ = getComponent<NPCBrain>();
  legs_ = getComponent<NavMeshAgent>();
  clip_.clear();
}

void CharacterAnimScript::update() {
  // While deathOnce is set no movement clip is chosen, or the cross-fade would replace the death
  // clip.
  if (!brain_ || deathOnce || !brain_->enabled()) return;
  // Below a slow stroll it stands; the brain's flight is a run, and its wait at the end a cower.
  const float speed = legs_ ? glm::length(legs_->velocity()) : 0.0f;
  const bool fleeing = brain_->state == NPCState::Flee;
  const char* want = fleeing ? (speed > 0.3f ? "flee" : "cower") : (speed > 0.3f ? "Walk" : "Idle01");
  if (clip_ == want) return;
  auto* animation = getComponent<Animation>();
  if (!animation || !animation->hasClip(want)) return;
  animation->crossFade(want, 0.2f);
  // Stored only once the fade has begun, so a missing clip is looked for again next frame, while a
  // running one is not restarted.
  clip_ = want;
}

void CharacterAnimScript::setWalking(bool on) {
  if (brain_) brain_->setEnabled(on);
  if (legs_) legs_->setStopped(!on);
  // Forgetting the last clip makes the next update choose one afresh, even if the name is the same
  // as before.
  clip_.clear();
}

void CharacterAnimScript::onTriggerEnter(Collider& other) {
  if (once) return;
  // What hit it is the body the collider belongs to (a car's wheel collider, the cat's capsule).
  GameObject* body = &other.gameObject();
  if (Rigidbody* rb = other.attachedRigidbody()) body = &rb->gameObject();
  // The on-foot player may carry the Player tag as well; its ShooterPlayer component rules it out,
  // so brushing past a civilian does not kill it.
  bool vehicle = body->compareTag("Player") && !body->getComponent<ShooterPlayer>();
  if (!vehicle && !body->compareTag("Bike")) return;
  once = true;
  PlayDeathSequence();
}

void CharacterAnimScript::Damage(float) { PlayDeathSequence(); }

void CharacterAnimScript::PlayDeathSequence() {
  if (deathOnce) return;
  // Set before anything is counted, so a hit by a car and a blast together still make one
  // casualty.
  deathOnce = true;
  LevelLink* level = LevelLink::current();
  if (level) level->civilainCasualityCount() += 1;
  setWalking(false);
  playClip(gameObject(), "death");
  if (deathSound) deathSound->play();
  startRoutine(DestroyChar());
  if (level && level->chapterIndex() == kFreeModeChapter) {
    level->CivilianKilled();
    if (coinPrefab) instantiate(*coinPrefab, transform().position(), quat{1, 0, 0, 0});
  }
}

Routine CharacterAnimScript::DestroyChar() {
  if (SplineMove) SplineMove->pause();
  co_await seconds(2.5);
  std::vector<Ref<MeshRenderer>> hidden;
  for (MeshRenderer* r : gameObject().getComponentsInChildren<MeshRenderer>())
    if (r->enabled()) {
      r->setEnabled(false);
      // Only renderers that were on are noted, so a part hidden before the death stays hidden
      // afterwards.
      hidden.emplace_back(r);
    }
  if (SplineMove) SplineMove->resume();  // it walks on unseen
  LevelLink* level = LevelLink::current();
  // The count is read 2.5 s after the death, not at it: a second casualty also fails the level
  // here if a third fell in between.
  if (level && level->chapterIndex() != kFreeModeChapter && (instantFail || level->civilainCasualityCount() >= 3)) {
    GameManager::Instance().GameStatus = "Loose";
    level->OnLevelCheck(false);
  }
  co_await realSeconds(Random::range(9, 19));  // a whole number of seconds from 9 to 18
  for (auto& r : hidden)
    if (r) r->setEnabled(true);
  once = false;
  deathOnce = false;
  setWalking(true);
  // Played directly because update chooses no clip for a civilian without a brain.
  playClip(gameObject(), "Walk");
}

void CharacterAnimScript::describe(Describe<CharacterAnimScript>& d) {
  d.field("instantFail", &CharacterAnimScript::instantFail)
      .field("once", &CharacterAnimScript::once)
      .field("SplineMove", &CharacterAnimScript::SplineMove)
      .field("deathSound", &CharacterAnimScript::deathSound)
      .field("coinPrefab", &CharacterAnimScript::coinPrefab)
      .field("deathOnce", &CharacterAnimScript::deathOnce)
      .method("PlayDeathSequence", &CharacterAnimScript::PlayDeathSequence)
      .method("DestroyChar", &CharacterAnimScript::DestroyChar)
      .method("Damage", &CharacterAnimScript::Damage);
}

}  // namespace game
