#pragma once
// A civilian walking its waypoint path. Run over by a car, the big cat or a bike, or struck by
// the player's weapon or a blast (the "Damage" message), it dies: the death clip and sound, gone
// after 2.5 s, back on its path 9 to 18 s (real time) later. Every death counts against the
// player: the third casualty, or the first of an `instantFail` civilian, loses the level, except
// in the free-mode chapter, where each death shows on the counter and drops a coin.
// A civilian walking under a brain (NPCBrain) rather than a path plays its clips as the brain
// moves it: walking, standing, running from gunfire, cowering; dead, its brain and legs rest
// until it is back.
//
// Scene data:
//   - type: CharacterAnimScript
//     instantFail: false
//     deathSound: "@scream:AudioSource"    # default: the AudioSource on the civilian
//     coinPrefab: "template:coin_marker"
#include <string>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace platform {
class AudioSource;
class NavMeshAgent;
class NPCBrain;
class WaypointMover;
}  // namespace platform

namespace game {

class CharacterAnimScript final : public platform::Behaviour {
 public:
  bool instantFail = false;
  bool once = false;
  platform::Ref<platform::WaypointMover> SplineMove;
  platform::Ref<platform::AudioSource> deathSound;
  platform::Asset<platform::Template> coinPrefab;
  bool deathOnce = false;

  void PlayDeathSequence();
  platform::Routine DestroyChar();
  // A hit from the player's weapon or a blast.
  void Damage(float amount);

  void onEnable() override;
  void update() override;
  void onTriggerEnter(platform::Collider& other) override;
  static void describe(platform::Describe<CharacterAnimScript>& d);

 private:
  void setWalking(bool on);
  platform::Ref<platform::NPCBrain> brain_;
  platform::Ref<platform::NavMeshAgent> legs_;
  std::string clip_;
};

}  // namespace game
