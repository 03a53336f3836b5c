/*
 * Turns a press near the prisoner into a catch and then a level check. The trigger callbacks show
 * and hide the attack button, and its visibility is what permits a catch. AttackButtonDown hides
 * it and runs catchPrisoner, which stops the prisoner, moves it into place and calls ChangeAnim
 * for the camera. A delayed call to showCompleteDialog then settles the objective.
 */
#include "game/objectives/prisoner_catch_script.h"

#include "game/objectives/objective_link.h"
#include "game/state/game_manager.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/packages/waypoint/waypoint_mover.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"

namespace game {

using platform::GameObject;
using platform::Transform;
using E = ObjectiveLink::Element;

platform::Ref<PrisonerCatchScript> PrisonerCatchScript::instance;

void PrisonerCatchScript::onEnable() { instance = this; }

void PrisonerCatchScript::onDisable() {
  // Another prisoner may have been enabled since and taken the slot, so only the current holder
  // clears it.
  if (instance.get() == this) instance = nullptr;
}

void PrisonerCatchScript::start() { showLevelElement(E::attackbtn, false); }

void PrisonerCatchScript::update() {
  if (platform::Input::getKeyDown("space")) AttackButtonDown();
}

void PrisonerCatchScript::onTriggerEnter(platform::Collider& other) {
  if (other.gameObject().compareTag("Player")) showLevelElement(E::attackbtn, true);
}

void PrisonerCatchScript::onTriggerStay(platform::Collider& other) {
  if (other.gameObject().compareTag("Player")) showLevelElement(E::attackbtn, true);
}

void PrisonerCatchScript::onTriggerExit(platform::Collider& other) {
  if (other.gameObject().compareTag("Player")) showLevelElement(E::attackbtn, false);
}

void PrisonerCatchScript::AttackButtonDown() {
  GameObject* button = levelElement(E::attackbtn);
  // Space arrives here from anywhere in the level, so this check is what limits it to times when
  // the button is visible.
  if (!button || !button->activeInHierarchy()) return;
  button->setActive(false);
  catchPrisoner();
}

void PrisonerCatchScript::catchPrisoner() {
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link) return;
  link->setDogJoystick(false);
  for (platform::WaypointMover* mover : gameObject().getComponentsInChildren<platform::WaypointMover>(true)) {
    // The waypoint movers must be halted before the prisoner is placed, or they could carry it off
    // again.
    mover->stop();
    mover->setEnabled(false);
  }
  if (auto* animator = gameObject().getComponentInChildren<platform::Animator>(true)) {
    animator->setBool("run", false);
    animator->setBool("caught", true);
  }
  platform::Animation* cat = link->playerAnimationComponent();
  if (cat) {
    cat->play("attack");
    cat->blend("Fight");
  }
  showLevelElement(E::jumpbtn, false);
  if (GameObject* spot = GameObject::find("PrisonerPosition")) transform().setPosition(spot->transform().position());
  else platform::log::warn("PrisonerCatchScript: no PrisonerPosition in the scene; the prisoner stays where it was caught");
  ChangeAnim();
  showLevelElement(E::joystick, false);
  float attackLength = 0;
  if (cat)
    if (platform::AnimationState* attack = cat->state("attack")) attackLength = attack->length;
  // The delay is twice the clip: 1.5 seconds of attack gives 3 seconds. Without a cat or an attack
  // clip it is 0. The method is found by name, so the string must match the one in describe.
  invoke("showCompleteDialog", 2 * attackLength);
}

void PrisonerCatchScript::ChangeAnim() {
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link) return;
  GameObject* holder = link->dogCamHolder();
  // The camera is fetched before its holder is hidden. A null holder leaves it null, and the sweep
  // below is skipped.
  platform::Camera* camera = holder ? holder->getComponentInChildren<platform::Camera>(true) : nullptr;
  if (holder) holder->setActive(false);
  if (GameObject* pivot = GameObject::find("CameraPivot")) {
    pivot->transform().setLocalPosition({0, 1.51f, 1.43f});
    pivot->transform().setLocalEulerAngles({0, 180, 0});
  } else {
    platform::log::warn("PrisonerCatchScript: no CameraPivot in the scene");
  }
  platform::Animation* cat = link->playerAnimationComponent();
  Transform* end = link->endCutsceneTransform();
  if (camera && end) {
    Transform& cam = camera->transform();
    // Taken out of the hidden holder, the camera no longer shares its inactive state or follows
    // its movement.
    cam.setParent(nullptr, true);
    // The sweep ends 1.25 seconds later, when the animation may be gone, so the callback holds a
    // Ref and tests it.
    platform::Ref<platform::Animation> catRef(cat);
    platform::tween::move(cam, end->position(), 1.25f).onComplete([catRef] {
      if (catRef) catRef->blend("Fight");
    });
    // Takes the smaller turn: from 350 to 10 degrees it rotates 20, not 340.
    platform::tween::rotate(cam, end->eulerAngles(), 1.25f, platform::tween::RotateMode::Shortest);
  }
  if (cat) cat->blend("Fight");
}

void PrisonerCatchScript::showCompleteDialog() {
  ObjectiveLink* link = ObjectiveLink::current();
  if (!link) return;
  // CurrentLevel counts from 1 and isDogLevel from 0, so level 3 asks for index 2. The counter is
  // lowered before OnLevelCheck, so the check sees the new value.
  if (isDogLevel(GameManager::Instance().CurrentLevel - 1)) link->Objectives() -= 1;
  else link->MakeMeAShooter();
  link->OnLevelCheck(false);
}

void PrisonerCatchScript::describe(platform::Describe<PrisonerCatchScript>& d) {
  d.method("AttackButtonDown", &PrisonerCatchScript::AttackButtonDown)
      .method("catchPrisoner", &PrisonerCatchScript::catchPrisoner)
      .method("ChangeAnim", &PrisonerCatchScript::ChangeAnim)
      .method("showCompleteDialog", &PrisonerCatchScript::showCompleteDialog);
}

}  // namespace game
