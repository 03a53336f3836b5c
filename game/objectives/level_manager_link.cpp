/*
 * Forwards the objectives' questions and orders to the scene's LevelManager and keeps no level
 * state of its own. The manager is looked up again at each use, so values are those of the moment.
 * Callers must come through ofScene, because the forwarding members dereference the manager
 * without a check. The bike and the cat are reached by component and method name instead, so this
 * code needs neither of their headers.
 */
#include "game/objectives/level_manager_link.h"

#include "game/mission/level_manager.h"
#include "game/state/level_data.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace game {

using platform::GameObject;

namespace {

// The rigs' components (the bike's BikeDrop, the cat's DeerControllers) are driven through
// their described operations, so the objectives need no more of them than the names.
bool callOn(GameObject* object, std::string_view type, std::string_view method) {
  // A null object, a missing component and an undescribed method all give false. True means only
  // that the method was called, not that it had an effect.
  platform::Component* c = object ? object->getComponent(type) : nullptr;
  if (!c) return false;
  const platform::MethodInfo* m = c->typeInfo().findMethod(method);
  if (!m) return false;
  m->call(c, {});
  return true;
}

void notYet(const char* what) {
  // The list lives as long as the program, so each distinct text is logged once even when an
  // objective asks every frame.
  static std::vector<std::string> said;
  if (std::find(said.begin(), said.end(), what) != said.end()) return;
  said.emplace_back(what);
  platform::log::warn(std::string("objectives: ") + what + " is not wired to the companion's rig yet");
}

}  // namespace

ObjectiveLink* LevelManagerLink::ofScene() {
  // One link object serves every scene. Whether it is handed out depends on a LevelManager
  // existing at the time of the call.
  static LevelManagerLink link;
  return LevelManager::Instance() ? &link : nullptr;
}

LevelManager& LevelManagerLink::lm() const { return *LevelManager::Instance(); }

// Returns a reference into the manager, so a caller's `Objectives() -= 1` changes the level's real
// counter.
int& LevelManagerLink::Objectives() { return lm().Objectives; }
int LevelManagerLink::Current() const { return lm().Current; }
bool LevelManagerLink::isRFPS() const { return lm().isRFPS; }
PlayerType LevelManagerLink::playerType() const { return lm().playerType; }
const std::vector<std::string>& LevelManagerLink::Instruction() const { return lm().Instruction; }

LevelData* LevelManagerLink::levelAt(int index) const {
  const auto& levels = lm().Levels;
  // The index is zero-based. With 3 levels, 0 to 2 are read, while -1 and 3 give null; an empty
  // slot gives null as well.
  return index >= 0 && index < static_cast<int>(levels.size()) ? levels[index].get() : nullptr;
}

GameObject* LevelManagerLink::element(Element e) const {
  LevelManager& m = lm();
  switch (e) {
    case Element::parkingFiller: return m.parkingFiller.get();
    case Element::bikeExitButton: return m.bikeExitButton.get();
    case Element::bikeSpawnButton: return m.bikeSpawnButton.get();
    case Element::returnobjectivedialogue: return m.returnobjectivedialogue.get();
    case Element::attackbtn: return m.attackbtn.get();
    case Element::jumpbtn: return m.jumpbtn.get();
    case Element::joystick: return m.joystick.get();
    case Element::barkbtn: return m.barkbtn.get();
    case Element::dogControls: return m.dogControls.get();
    case Element::ArrowPointer: return m.ArrowPointer.get();
    case Element::BombDiffuseText: return m.BombDiffuseText.get();
    case Element::BombDiffuseButton: return m.BombDiffuseButton.get();
    case Element::CountDownText: return m.CountDownText.get();
    case Element::LevelComplete: return m.Game_Elements.LevelComplete.get();
    case Element::CurrentBike: return m.CurrentBike.get();
    case Element::PlayerMain: return m.PlayerMain.get();
    // The car has no field of its own: it is the first slot of the list, which may be empty.
    case Element::CurrentCar: return m.cars.empty() ? nullptr : m.cars[0].get();
  }
  return nullptr;
}

platform::Transform* LevelManagerLink::SpawnPoint() const {
  // Current counts from 1, so level 1 reads Levels[0]. A Current of 0 becomes -1, which levelAt
  // turns into null.
  LevelData* level = levelAt(lm().Current - 1);
  return level ? level->SpawnPoint.get() : nullptr;
}

platform::Transform* LevelManagerLink::endCutsceneTransform() const { return lm().endCutsceneTransform.get(); }
platform::Animation* LevelManagerLink::playerAnimationComponent() const { return lm().playerAnimationComponent.get(); }
void LevelManagerLink::OnLevelCheck(bool isFPSDeath) { lm().OnLevelCheck(isFPSDeath); }
void LevelManagerLink::Fade(float duration, float delay) { lm().Fade(duration, delay); }
void LevelManagerLink::SpawnPlayer() { lm().SpawnPlayer(); }
void LevelManagerLink::crosshire(bool active) { lm().crosshire(active); }
void LevelManagerLink::MakeMeAShooter() { lm().MakeMeAShooter(); }
void LevelManagerLink::UpdateCoins() { lm().UpdateCoins(); }
void LevelManagerLink::ButtonsManager(PlayerType t, bool value) { lm().ButtonsManager(t, value); }

void LevelManagerLink::pointArrowAt(platform::Transform*) { notYet("the arrow pointer's destination"); }

void LevelManagerLink::bikeExit() {
  // One message covers no current bike, no BikeDrop on it and no such method, as callOn answers
  // false to each.
  if (!callOn(lm().CurrentBike.get(), "BikeDrop", "BikeExitbtn")) notYet("the bike's get-off (BikeDrop)");
}

bool LevelManagerLink::isBike(const GameObject& o) const { return o.getComponent("BikeDrop") != nullptr; }
bool LevelManagerLink::isDog(const GameObject& o) const { return o.getComponent("DeerControllers") != nullptr; }

void LevelManagerLink::getOut(GameObject& o) {
  // The cat's component is tried only when the bike's call did not go through. An object with
  // neither is left alone without a message.
  if (!callOn(&o, "BikeDrop", "GetOut")) callOn(&o, "DeerControllers", "GetOut");
}

void LevelManagerLink::setDogJoystick(bool) { notYet("the cat's joystick switch (DeerControllers.isJoystick)"); }
GameObject* LevelManagerLink::dogCamHolder() const {
  notYet("the cat's camera holder (DeerControllers.camHolder)");
  return nullptr;
}
GameObject* LevelManagerLink::dogJawThing(int) const {
  notYet("the cat's jaw objects (Dog.jawthings)");
  return nullptr;
}
std::string LevelManagerLink::dogBarkingAnimation() const {
  notYet("the cat's bark clip (Dog.barkingAnimation)");
  return "roar";
}

}  // namespace game
