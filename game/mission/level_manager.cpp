/*
 * Tracks the live level controller and registers its data and methods for access by name. The
 * constructor and destructor keep a count that Instance() consults before it looks for an object,
 * while onDestroy detaches the player listener and empties the shared reference if it points to
 * this object. The rest is small: a lookup of the height for each player mode, and the describe
 * functions, of which the two for GroundHeights and DogSkin cover types that LevelManager holds as
 * fields.
 */
#include "game/mission/level_manager.h"

#include "game/frontend/settings/sound_manager.h"
#include "game/mission/shooter_hooks.h"
#include "game/state/chapter_script.h"
#include "game/state/level_data.h"
#include "game/vehicles/dog.h"
#include "platform/anim/animation.h"
#include "platform/core/instance_patterns.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace game {

// One slot shared by all LevelManagers. Instance() passes it to the lookup and onDestroy clears
// it, so read it through Instance() rather than directly, since it may be empty while a controller
// exists.
platform::Ref<LevelManager> LevelManager::instance;

namespace {
// The LevelManagers alive. With none there is nothing to find, and Instance() skips the search
// through every object: the fight asks on every hit, in vain in a scene without a level.
int alive = 0;
}  // namespace

// The unique_ptr member rules out copying and the declared destructor suppresses an implicit move,
// so each LevelManager passes through this constructor and is counted exactly once. A further
// constructor would have to raise the count too, or Instance() could return null while a
// controller is alive.
LevelManager::LevelManager() { ++alive; }
// Defined here rather than in the header because destroying shooterHooks_ needs the complete
// ShooterHooks type, which the header only declares. The count falls here and not in onDestroy, so
// an object that has been told to shut down but is not yet destructed is still counted.
LevelManager::~LevelManager() { --alive; }

// Callers must be ready for null. The count rises at construction, so a lookup is already
// attempted before the controller's awake has run. After onDestroy has emptied the reference, a
// call made while another controller is alive goes through the lookup again.
LevelManager* LevelManager::Instance() { return alive == 0 ? nullptr : platform::instances::findOnFirstAccess(instance); }

// Hands out a plain pointer that may be null, so test it on each use instead of storing it.
LevelData* LevelManager::level() const { return currentLevel.get(); }

void LevelManager::onDestroy() {
  // The hooks belong to this object and are freed with it, so they are detached while both still
  // exist. The pointer is null if no hooks were ever created.
  if (shooterHooks_) shooterHooks_->detach();
  // Clears the slot only if it refers to this object. If controllers A and B overlap and the slot
  // already holds B, destroying A must not wipe out B's entry.
  if (instance.get() == this) instance = nullptr;
}

// Returns the height for the mode being entered, not the one being left. With the default values,
// switching to the bike gives -57.63271, which is 2.13271 below the car's -55.5. Inside this
// function plain Car and Bike are the float fields, while the case labels are the enumerators.
float GroundHeights::of(PlayerType next) const {
  switch (next) {
    case PlayerType::Car: return Car;
    case PlayerType::Bike: return Bike;
    // Every mode other than Car and Bike gets the on-foot height, so a new vehicle mode without
    // its own case would silently be placed at RFPS level.
    default: return RFPS;
  }
}

void GroundHeights::describe(platform::Describe<GroundHeights>& d) {
  d.field("Car", &GroundHeights::Car).field("Bike", &GroundHeights::Bike).field("RFPS", &GroundHeights::RFPS);
}

void DogSkin::describe(platform::Describe<DogSkin>& d) { d.field("paint", &DogSkin::paint); }

// The compiler checks the member pointers but not the strings. When renaming a member, keep its
// string unless everything that refers to it by name changes as well. A method missing from this
// list, such as Fade or CoinsAnimator, has no name registered here, and allAudioSource is likewise
// left out of the fields.
void LevelManager::describe(platform::Describe<LevelManager>& d) {
  // Several names differ only slightly yet mean separate members: fpsCamera is a Transform and
  // FpsCamera a Camera, _fPSPlayer is a GameObject and fPSPlayer a ShooterPlayer, and
  // bikeExitButton and BikeExitBtn are two distinct references. Check the case and the prefix
  // before editing an entry.
  d.field("chapterIndex", &LevelManager::chapterIndex)
      .field("playerType", &LevelManager::playerType)
      .field("FriendPlayer", &LevelManager::FriendPlayer)
      .field("PlayerMain", &LevelManager::PlayerMain)
      .field("RFPSObject", &LevelManager::RFPSObject)
      .field("fpsCamera", &LevelManager::fpsCamera)
      .field("_fPSPlayer", &LevelManager::_fPSPlayer)
      .field("Bike", &LevelManager::Bike)
      .field("cars", &LevelManager::cars)
      .field("rccControls", &LevelManager::rccControls)
      .field("rccCameraObject", &LevelManager::rccCameraObject)
      .field("freeModeAdLoader", &LevelManager::freeModeAdLoader)
      .field("parkingFiller", &LevelManager::parkingFiller)
      .field("bikeExitButton", &LevelManager::bikeExitButton)
      .field("bikeSpawnButton", &LevelManager::bikeSpawnButton)
      .field("joystick", &LevelManager::joystick)
      .field("run", &LevelManager::run)
      .field("zoomButton", &LevelManager::zoomButton)
      .field("fadeImage", &LevelManager::fadeImage)
      .field("enemyCount", &LevelManager::enemyCount)
      .field("coinsCount", &LevelManager::coinsCount)
      .field("completeCoinsText", &LevelManager::completeCoinsText)
      .field("pauseText", &LevelManager::pauseText)
      .field("killed", &LevelManager::killed)
      .field("CurrentBike", &LevelManager::CurrentBike)
      .field("Game_Elements", &LevelManager::Game_Elements)
      .field("wintext", &LevelManager::wintext)
      .field("win", &LevelManager::win)
      .field("gameplaycanvas", &LevelManager::gameplaycanvas)
      .field("map", &LevelManager::map)
      .field("OK", &LevelManager::OK)
      .field("SFX_Elements", &LevelManager::SFX_Elements)
      .field("levelcompsound", &LevelManager::levelcompsound)
      .field("chapters", &LevelManager::chapters)
      .field("Levels", &LevelManager::Levels)
      .field("Canvas", &LevelManager::Canvas)
      .field("Current", &LevelManager::Current)
      .field("isTimerEnabled", &LevelManager::isTimerEnabled)
      .field("isFreeMode", &LevelManager::isFreeMode)
      .field("BikeExitBtn", &LevelManager::BikeExitBtn)
      .field("BikeSpawnBtn", &LevelManager::BikeSpawnBtn)
      .field("isRFPS", &LevelManager::isRFPS)
      .field("fPSPlayer", &LevelManager::fPSPlayer)
      .field("playerWeapons", &LevelManager::playerWeapons)
      .field("nPCRegistry", &LevelManager::nPCRegistry)
      .field("objectivetypesound", &LevelManager::objectivetypesound)
      .field("objectiveText", &LevelManager::objectiveText)
      .field("levelcompletecutscene", &LevelManager::levelcompletecutscene)
      .field("levelcompletecutscenesfx", &LevelManager::levelcompletecutscenesfx)
      .field("levelcompletecutscenesfx1", &LevelManager::levelcompletecutscenesfx1)
      .field("LevelTime", &LevelManager::LevelTime)
      .field("Objectives", &LevelManager::Objectives)
      .field("Instruction", &LevelManager::Instruction)
      .field("bikeButton", &LevelManager::bikeButton)
      .field("carButton", &LevelManager::carButton)
      .field("shootingButton", &LevelManager::shootingButton)
      .field("scopeobject", &LevelManager::scopeobject)
      .field("scopecounter", &LevelManager::scopecounter)
      .field("scope", &LevelManager::scope)
      .field("hitmarks", &LevelManager::hitmarks)
      .field("playerAnimationComponent", &LevelManager::playerAnimationComponent)
      .field("currentDog", &LevelManager::currentDog)
      .field("isBarking", &LevelManager::isBarking)
      .field("barkingSound", &LevelManager::barkingSound)
      .field("DS", &LevelManager::DS)
      .field("dogplayersetup", &LevelManager::dogplayersetup)
      .field("fpsControls", &LevelManager::fpsControls)
      .field("dogControls", &LevelManager::dogControls)
      .field("fpsobj", &LevelManager::fpsobj)
      .field("dogobj", &LevelManager::dogobj)
      .field("ArrowPointer", &LevelManager::ArrowPointer)
      .field("BombDiffuseText", &LevelManager::BombDiffuseText)
      .field("BombDiffuseButton", &LevelManager::BombDiffuseButton)
      .field("CountDownText", &LevelManager::CountDownText)
      .field("returnobjectivedialogue", &LevelManager::returnobjectivedialogue)
      .field("attackbtn", &LevelManager::attackbtn)
      .field("barkbtn", &LevelManager::barkbtn)
      .field("jumpbtn", &LevelManager::jumpbtn)
      .field("endCutsceneTransform", &LevelManager::endCutsceneTransform)
      .field("FpsCamera", &LevelManager::FpsCamera)
      .field("WeaponCamera", &LevelManager::WeaponCamera)
      .field("DogMaterial", &LevelManager::DogMaterial)
      .field("DogsTexture", &LevelManager::DogsTexture)
      .field("AmmoCountbtn", &LevelManager::AmmoCountbtn)
      .field("AiDogAttackbtn", &LevelManager::AiDogAttackbtn)
      .field("AiDogstopbtn", &LevelManager::AiDogstopbtn)
      .field("collectedCoins", &LevelManager::collectedCoins)
      .field("cross", &LevelManager::cross)
      .field("isfirst", &LevelManager::isfirst)
      .field("currentPlayerID", &LevelManager::currentPlayerID)
      .field("transitionImage", &LevelManager::transitionImage)
      .field("currentLevel", &LevelManager::currentLevel)
      .field("iscomplete", &LevelManager::iscomplete)
      .field("ispause", &LevelManager::ispause)
      .field("civilainCasualityCount", &LevelManager::civilainCasualityCount)
      .field("groundHeights", &LevelManager::groundHeights)
      .field("timerText", &LevelManager::timerText)
      // Buttons, animation events, scheduled calls and scenario scripts reach these by name.
      .method("HideOrActiveCanvas", &LevelManager::HideOrActiveCanvas)
      .method("ActivateLevel", &LevelManager::ActivateLevel)
      .method("SpawnPlayer", &LevelManager::SpawnPlayer)
      .method("InitializeObjective", &LevelManager::InitializeObjective)
      .method("CutSceneOn", &LevelManager::CutSceneOn)
      .method("CutSceneOff", &LevelManager::CutSceneOff)
      .method("crosshire", &LevelManager::crosshire)
      .method("showNativeAd", &LevelManager::showNativeAd)
      .method("OK_DIALOG_PRESSED", &LevelManager::OK_DIALOG_PRESSED)
      .method("Set_text", &LevelManager::Set_text)
      .method("ammodelay", &LevelManager::ammodelay)
      .method("ChangePlayer", &LevelManager::ChangePlayer)
      .method("MakeMeABike", &LevelManager::MakeMeABike)
      .method("MakeMeACar", &LevelManager::MakeMeACar)
      .method("MakeMeAShooter", &LevelManager::MakeMeAShooter)
      .method("DelayedChangePlayer", &LevelManager::DelayedChangePlayer)
      .method("DogBark", &LevelManager::DogBark)
      .method("JumpButtonClicked", &LevelManager::JumpButtonClicked)
      .method("EndJumpAnim", &LevelManager::EndJumpAnim)
      .method("ScopeOn", &LevelManager::ScopeOn)
      .method("EnemyKilled", &LevelManager::EnemyKilled)
      .method("CivilianKilled", &LevelManager::CivilianKilled)
      .method("UpdateKillCount", &LevelManager::UpdateKillCount)
      .method("GameTimer", &LevelManager::GameTimer)
      .method("OnLevelCheck", &LevelManager::OnLevelCheck)
      .method("LevelFail", &LevelManager::LevelFail)
      .method("UpdateLevel", &LevelManager::UpdateLevel)
      .method("AddCoins", &LevelManager::AddCoins)
      .method("UpdateCoins", &LevelManager::UpdateCoins)
      .method("ItemButtonOkClicked", &LevelManager::ItemButtonOkClicked)
      .method("DiffuseBomb", &LevelManager::DiffuseBomb)
      .method("CatchPrisoner", &LevelManager::CatchPrisoner)
      .method("PauseGame", &LevelManager::PauseGame)
      .method("ResumeGame", &LevelManager::ResumeGame)
      .method("RetryLevel", &LevelManager::RetryLevel)
      .method("NextLevel", &LevelManager::NextLevel)
      .method("MainMenu", &LevelManager::MainMenu)
      .method("StopAllSounds", &LevelManager::StopAllSounds)
      .method("VehicleAudioSourceManager", &LevelManager::VehicleAudioSourceManager);
}

}  // namespace game
