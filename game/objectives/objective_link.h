#pragma once
// What the objective components ask of the level being played: the level controller's
// counters, panels and operations, and the few things they need from the player's rigs (the
// bike's get-off, the companion cat's jaw and joystick). In the gameplay scene that is the
// LevelManager itself (LevelManagerLink); tests install a small fixture of their own. With
// neither (a scene without a level controller) the components do nothing that needs one.
#include <string>
#include <vector>

#include "game/state/player_type.h"

namespace platform {
class Animation;
class GameObject;
class Transform;
}  // namespace platform

namespace game {

class LevelData;

class ObjectiveLink {
 public:
  // The controller's interface objects, by their field names.
  enum class Element {
    parkingFiller,
    bikeExitButton,
    bikeSpawnButton,
    returnobjectivedialogue,
    attackbtn,
    jumpbtn,
    joystick,
    barkbtn,
    dogControls,
    ArrowPointer,
    BombDiffuseText,
    BombDiffuseButton,
    CountDownText,
    LevelComplete,  // Game_Elements.LevelComplete
    CurrentBike,
    PlayerMain,
    CurrentCar,  // the player's car (the controller's car slot, cars[0])
  };

  virtual ~ObjectiveLink();

  // The installed link, else the scene's level controller (LevelManagerLink), else null.
  static ObjectiveLink* current();
  // Installs `link` (null removes it); the caller keeps ownership.
  static void install(ObjectiveLink* link);

  // --- the controller's data ---
  virtual int& Objectives() = 0;
  virtual int Current() const = 0;  // 1-based level number in its chapter
  virtual bool isRFPS() const = 0;
  virtual PlayerType playerType() const = 0;
  virtual const std::vector<std::string>& Instruction() const = 0;
  // Levels[index] of the chapter being played, null out of range.
  virtual LevelData* levelAt(int index) const = 0;
  virtual platform::GameObject* element(Element e) const = 0;
  // The current level's spawn point.
  virtual platform::Transform* SpawnPoint() const = 0;
  virtual platform::Transform* endCutsceneTransform() const = 0;
  // The companion's animation player.
  virtual platform::Animation* playerAnimationComponent() const = 0;

  // --- the controller's operations ---
  virtual void OnLevelCheck(bool isFPSDeath) = 0;
  virtual void Fade(float duration, float delay) = 0;
  virtual void SpawnPlayer() = 0;
  virtual void crosshire(bool active) = 0;
  virtual void MakeMeAShooter() = 0;
  virtual void UpdateCoins() = 0;
  virtual void ButtonsManager(PlayerType desiredPlayerType, bool value) = 0;
  // The arrow pointer's look-at destination.
  virtual void pointArrowAt(platform::Transform* destination) = 0;

  // --- the player's rigs ---
  // BikeExitbtn of the BikeDrop on CurrentBike: the rider gets off.
  virtual void bikeExit() = 0;
  // Whether the object carries a bike's BikeDrop / the cat's DeerControllers.
  virtual bool isBike(const platform::GameObject& object) const = 0;
  virtual bool isDog(const platform::GameObject& object) const = 0;
  // GetOut of the BikeDrop or DeerControllers on the object.
  virtual void getOut(platform::GameObject& object) = 0;
  // The cat's joystick steering (DeerControllers.isJoystick of PlayerMain).
  virtual void setDogJoystick(bool on) = 0;
  // DeerControllers.camHolder: the object that holds the cat's camera.
  virtual platform::GameObject* dogCamHolder() const = 0;
  // The active companion's jaw object at `index` (jawthings), null out of range.
  virtual platform::GameObject* dogJawThing(int index) const = 0;
  virtual std::string dogBarkingAnimation() const = 0;
};

// Shorthands for the components: the element, or null when there is no link or no such object.
platform::GameObject* levelElement(ObjectiveLink::Element e);
// Shows or hides the element when it is there.
void showLevelElement(ObjectiveLink::Element e, bool show);
// Whether the level at `index` of the chapter is a big-cat level.
bool isDogLevel(int index);

}  // namespace game
