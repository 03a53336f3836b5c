/*
 * Takes the player's arrival at the trigger and turns it into a finished objective. onTriggerEnter
 * clears the controls, takes back the bag, brings in the police and then calls
 * BombDiffusedButtonClicked itself, which schedules ShowLevelCompleteDialog one second later. That
 * last step reports to the ObjectiveLink, unless the level has been lost in the meantime.
 */
#include "game/objectives/bomb_diffuse.h"

#include "game/objectives/item_picked.h"
#include "game/objectives/objective_link.h"
#include "game/state/game_manager.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"

namespace game {

using E = ObjectiveLink::Element;

platform::Ref<BombDiffuse> BombDiffuse::instance;

void BombDiffuse::onEnable() { instance = this; }

void BombDiffuse::onDisable() {
  // Another site may have taken over instance already, and this one must not clear it.
  if (instance.get() == this) instance = nullptr;
}

void BombDiffuse::HideAll() {
  showLevelElement(E::joystick, false);
  showLevelElement(E::barkbtn, false);
  showLevelElement(E::attackbtn, false);
}

void BombDiffuse::onTriggerEnter(platform::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  // Arriving while the completion screen is up changes nothing.
  platform::GameObject* complete = levelElement(E::LevelComplete);
  if (complete && complete->activeInHierarchy()) return;
  ObjectiveLink* link = ObjectiveLink::current();
  HideAll();
  if (link && item)
    if (platform::GameObject* jaw = link->dogJawThing(item->bagIndex)) jaw->setActive(false);
  if (bombPolice) bombPolice->setActive(true);
  BombDiffusedButtonClicked();
  showLevelElement(E::ArrowPointer, false);
  if (link)
    if (platform::Animation* cat = link->playerAnimationComponent()) cat->crossFade(link->dogBarkingAnimation());
  if (GameManager::Instance().CurrentLevel != 6 && policediffuser)
    if (auto* animator = policediffuser->getComponentInChildren<platform::Animator>(true)) animator->setBool("diffuse", true);
}

void BombDiffuse::BombDiffusedButtonClicked() {
  showLevelElement(E::BombDiffuseText, false);
  showLevelElement(E::BombDiffuseButton, false);
  // The delayed call goes by name, so this string must match the one registered in describe.
  invoke("ShowLevelCompleteDialog", 1);
}

void BombDiffuse::ShowLevelCompleteDialog() {
  showLevelElement(E::CountDownText, false);
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link) return;
  // The clock ran out during the defuse: the level is already lost, and the late report must
  // neither count the objective nor raise the win banner over the failed level.
  if (GameManager::Instance().GameStatus == "Loose") return;
  // A dog level's objective is counted off before OnLevelCheck so that the check sees the new
  // count; other levels make the player a shooter instead.
  if (isDogLevel(GameManager::Instance().CurrentLevel - 1)) link->Objectives() -= 1;
  else link->MakeMeAShooter();
  link->OnLevelCheck(false);
}

void BombDiffuse::describe(platform::Describe<BombDiffuse>& d) {
  d.field("item", &BombDiffuse::item)
      .field("bombPolice", &BombDiffuse::bombPolice)
      .field("policediffuser", &BombDiffuse::policediffuser)
      .method("HideAll", &BombDiffuse::HideAll)
      .method("BombDiffusedButtonClicked", &BombDiffuse::BombDiffusedButtonClicked)
      .method("ShowLevelCompleteDialog", &BombDiffuse::ShowLevelCompleteDialog);
}

}  // namespace game
