#pragma once
// On the running prisoner of a big-cat level. While the player is inside its trigger volume
// the attack button shows; pressing it (or Space) pins the prisoner at "PrisonerPosition",
// plays the cat's attack, sweeps the camera to the level's end-cut-scene viewpoint and, after
// twice the attack clip's length, reports the catch.
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace game {

class PrisonerCatchScript : public platform::Behaviour {
 public:
  static platform::Ref<PrisonerCatchScript> instance;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  void onTriggerEnter(platform::Collider& other) override;
  void onTriggerStay(platform::Collider& other) override;
  void onTriggerExit(platform::Collider& other) override;
  void AttackButtonDown();
  void catchPrisoner();
  void ChangeAnim();
  void showCompleteDialog();

  static void describe(platform::Describe<PrisonerCatchScript>& d);
};

}  // namespace game
