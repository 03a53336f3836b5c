// Switching the player between the on-foot rig, the car, the bike and the companion: the old
// rig goes off and leaves the spawn point where it stood, the screen fades, the new rig comes on
// there, and a moment later it gets its physics and controls.
#include "game/mission/level_manager.h"
#include "game/objectives/player_trigger.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "game/vehicles/dog.h"
#include "platform/anim/animation.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/packages/car/car_camera.h"
#include "platform/packages/minimap/mini_map.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/npc/npc_spawner.h"
#include "platform/packages/shooter/player_walker.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace game {

namespace {
void setPose(platform::Transform& t, const platform::vec3& position, const platform::quat& rotation) {
  t.setPosition(position);
  t.setRotation(rotation);
}
}  // namespace

namespace {
constexpr int kOpenModesChapter = 3;

void show(const platform::Ref<platform::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

void makeKinematic(platform::GameObject* o, bool on) {
  if (!o) return;
  if (auto* body = o->getComponent<platform::Rigidbody>()) body->setKinematic(on);
}

void followOnMap(const platform::Ref<platform::GameObject>& map, platform::Transform* target) {
  if (!map || !target) return;
  if (auto* miniMap = map->getComponentInChildren<platform::MiniMap>(true)) miniMap->setTarget(target);
}
}  // namespace

void LevelManager::placeAt(platform::GameObject& object, platform::Transform& node) const {
  const platform::vec3 position = node.position();
  const platform::quat rotation = node.rotation();
  // The walker keeps its own look and ground state: it is told, not just moved.
  if (auto* walker = object.getComponent<platform::PlayerWalker>()) {
    walker->teleport(position, node.eulerAngles().y);
    return;
  }
  setPose(object.transform(), position, rotation);
  if (auto* body = object.getComponent<platform::Rigidbody>()) {
    body->setVelocity(platform::vec3(0));
    body->setAngularVelocity(platform::vec3(0));
  }
}

void LevelManager::moveSpawnPoint(const platform::Transform& from, float groundHeight) const {
  LevelData* lvl = level();
  if (!lvl || !lvl->SpawnPoint) return;
  const platform::vec3 at = from.position();
  setPose(*lvl->SpawnPoint, platform::vec3(at.x, groundHeight, at.z), from.rotation());
}

void LevelManager::removeAllCharacters() {
  if (nPCRegistry) nPCRegistry->removeAll();
}

void LevelManager::placeFriend(bool throughRegistry) {
  LevelData* lvl = level();
  if (!lvl || !lvl->SpawnPoint || !FriendPlayer) return;
  const platform::vec3 position = lvl->SpawnPoint->position();
  const platform::quat rotation = lvl->SpawnPoint->rotation();
  if (throughRegistry && nPCRegistry) nPCRegistry->reAddFriend(FriendPlayer.get(), position, rotation);
  FriendPlayer->setActive(true);
  setPose(FriendPlayer->transform(), position, rotation);
  FriendPlayer->transform().setPosition(FriendPlayer->transform().position() + platform::vec3(0, 0, -3));
}

void LevelManager::ChangePlayer() {
  LevelData* lvl = level();
  if (!lvl) return;
  switch (playerType) {
    case PlayerType::RFPS: {
      if (!cars.empty()) show(cars[0], false);
      show(fpsControls, true);
      show(fpsobj, true);
      show(dogControls, false);
      PlayerMain = _fPSPlayer;
      if (isFreeMode && Current == 1) placeFriend(false);
      else if (isFreeMode && Current == 2) show(FriendPlayer, false);
      if (chapterIndex == kOpenModesChapter) CivilianKilled();
      else UpdateKillCount();
      makeKinematic(PlayerMain.get(), true);
      if (PlayerMain) {
        // The marksman stays at the post: kinematic here means the walker does not carry the
        // player off the roof (its start-up sprint, the stick, gravity) either.
        if (auto* walker = PlayerMain->getComponent<platform::PlayerWalker>()) walker->anchored = lvl->isSniper;
        if (lvl->isSniper) {
          if (lvl->sniperTransform) placeAt(*PlayerMain, *lvl->sniperTransform);
        } else {
          if (lvl->SpawnPoint) placeAt(*PlayerMain, *lvl->SpawnPoint);
          startRoutine(DelayedKinematica(1));
          // The cat's catch and handover take the stick off the screen; back on foot it is his.
          show(joystick, true);
        }
      }
      isRFPS = true;
      startRoutine(DelayedEnabler());
      break;
    }
    case PlayerType::Car: {
      if (!cars.empty() && cars[0] && lvl->SpawnPoint) {
        placeAt(*cars[0], *lvl->SpawnPoint);
        cars[0]->setActive(true);
        followOnMap(map, &cars[0]->transform());
      }
      show(rccControls, true);
      // The on-foot controls and their crosshair and ammunition count are not the driver's: left
      // up, the buttons lie under the pedals and a thumb on the throttle fires the gun. The switch
      // back on foot shows them again.
      show(fpsControls, false);
      show(fpsobj, false);
      show(rccCameraObject, true);
      if (rccCameraObject && !cars.empty() && cars[0])
        if (auto* follow = rccCameraObject->getComponent<platform::car::CarCamera>()) follow->setTarget(&cars[0]->transform());
      show(dogControls, false);
      if (isFreeMode) removeAllCharacters();
      break;
    }
    case PlayerType::Bike: {
      // The bike spawner on this object brings the chosen bike beside the spawn point.
      gameObject().sendMessage("StartSpawn");
      if (isFreeMode) removeAllCharacters();
      break;
    }
    case PlayerType::Dog: {
      show(dogobj, true);
      if (chapterIndex == kOpenModesChapter) CivilianKilled();
      else UpdateKillCount();
      makeKinematic(PlayerMain.get(), true);
      if (PlayerMain && lvl->SpawnPoint) placeAt(*PlayerMain, *lvl->SpawnPoint);
      startRoutine(DelayedKinematica(1));
      isRFPS = true;
      show(dogControls, true);
      show(fpsControls, false);
      // The officer's crosshair and ammunition count are not the cat's (nor is his gun: the
      // enabler below leaves the on-foot rig off while the player is the cat).
      show(fpsobj, false);
      startRoutine(DelayedEnabler());
      break;
    }
  }
}

bool LevelManager::DisableCurrentConfiguration(PlayerType currentPlayerType, PlayerType desiredCurrentType) {
  if (currentPlayerType == desiredCurrentType) return false;
  const float ground = groundHeights.of(desiredCurrentType);
  switch (currentPlayerType) {
    case PlayerType::RFPS:
      isRFPS = false;
      show(RFPSObject, false);
      if ((desiredCurrentType == PlayerType::Car || desiredCurrentType == PlayerType::Bike) && PlayerMain)
        moveSpawnPoint(PlayerMain->transform(), ground);
      return true;
    case PlayerType::Car:
      show(rccCameraObject, false);
      show(rccControls, false);
      if ((desiredCurrentType == PlayerType::RFPS || desiredCurrentType == PlayerType::Bike) && !cars.empty() && cars[0])
        moveSpawnPoint(cars[0]->transform(), ground);
      return true;
    case PlayerType::Bike:
      if (CurrentBike) CurrentBike->sendMessage("BikeExitbtn");
      if ((desiredCurrentType == PlayerType::RFPS || desiredCurrentType == PlayerType::Car) && CurrentBike)
        moveSpawnPoint(CurrentBike->transform(), ground);
      return true;
    case PlayerType::Dog:
      show(dogControls, true);
      show(fpsControls, false);
      show(RFPSObject, true);
      // The cat goes off with its camera: left up, its view is drawn over the officer's and it
      // runs off on the same stick.
      show(dogobj, false);
      return true;
  }
  return true;
}

void LevelManager::MakeMeABike() {
  if (!DisableCurrentConfiguration(playerType, PlayerType::Bike)) return;
  if (PlayerTrigger::currentTrigger) PlayerTrigger::currentTrigger->gameObject().setActive(false);
  show(bikeButton, false);
  show(shootingButton, true);
  playerType = PlayerType::Bike;
  startRoutine(DelayedChangePlayer(0.35f));
}

void LevelManager::MakeMeACar() {
  if (!DisableCurrentConfiguration(playerType, PlayerType::Car)) return;
  if (PlayerTrigger::currentTrigger) PlayerTrigger::currentTrigger->gameObject().setActive(false);
  show(carButton, false);
  show(shootingButton, true);
  playerType = PlayerType::Car;
  startRoutine(DelayedChangePlayer(0.35f));
}

void LevelManager::MakeMeAShooter() {
  if (!DisableCurrentConfiguration(playerType, PlayerType::RFPS)) return;
  if (PlayerTrigger::currentTrigger) PlayerTrigger::currentTrigger->gameObject().setActive(true);
  if (isFreeMode) {
    if (auto* spawner = platform::findObjectOfType<platform::NPCSpawner>()) spawner->spawnCharacters();
    placeFriend(true);
  }
  show(shootingButton, false);
  playerType = PlayerType::RFPS;
  startRoutine(DelayedChangePlayer(1));
}

platform::Routine LevelManager::DelayedChangePlayer(float delay) {
  platform::ui::Image* image = transitionImage ? transitionImage->getComponent<platform::ui::Image>() : nullptr;
  show(transitionImage, true);
  if (image) platform::tween::alpha(*image, 1, 0.1f);
  co_await platform::realSeconds(0.1);
  ChangePlayer();
  co_await platform::realSeconds(delay);
  image = transitionImage ? transitionImage->getComponent<platform::ui::Image>() : nullptr;
  if (image) platform::tween::alpha(*image, 0, 1);
  co_await platform::realSeconds(0.1);
  show(transitionImage, false);
}

platform::Routine LevelManager::DelayedKinematica(float delay) {
  co_await platform::realSeconds(delay);
  makeKinematic(PlayerMain.get(), false);
}

platform::Routine LevelManager::DelayedEnabler() {
  co_await platform::realSeconds(platform::Time::deltaTime());
  // While the player is the cat the officer's rig stays off: shown, it read the same fire button
  // as on foot (a tap on the objective's OK fired his gun) and the gunmen took him for the player.
  if (playerType != PlayerType::Dog) show(RFPSObject, true);
  LevelData* lvl = level();
  if (lvl && lvl->AIEnemies) {
    lvl->AIEnemies->setActive(true);
    if (Current == 5) lvl->AIEnemies->setActive(false);
  }
  if (playerType == PlayerType::RFPS && fpsCamera) followOnMap(map, fpsCamera.get());
  GameManager::Instance().GameStatus.clear();
  if (lvl && lvl->isSniper) {
    show(run, false);
    show(joystick, false);
    if (zoomButton) {
      platform::Transform& t = zoomButton->transform();
      platform::tween::scale(t, t.localScale() * 1.2f, 1).setLoops(-1, platform::tween::LoopType::Yoyo);
    }
    if (fpsCamera)
      if (auto* camera = fpsCamera->gameObject().getComponent<platform::Camera>()) camera->farClipPlane *= 2;
  }
}

void LevelManager::ButtonsManager(PlayerType desiredPlayerType, bool value) {
  if (desiredPlayerType == PlayerType::Car) show(carButton, value);
  else if (desiredPlayerType == PlayerType::Bike) show(bikeButton, value);
  else return;
  // Outside the open modes the bar that holds these buttons is hidden from the start; a zone's
  // offer brings it up, or its button could never be pressed. It stays while it holds one.
  if (chapterIndex == kOpenModesChapter || !shootingButton) return;
  platform::GameObject* bar = shootingButton->parentObject();
  if (!bar) return;
  bool holdsOne = false;
  for (platform::Transform* child : bar->transform().children()) holdsOne = holdsOne || child->gameObject().activeSelf();
  bar->setActive(holdsOne);
}

std::string LevelManager::barkClipName() const {
  return currentDog ? currentDog->barkingAnimation : std::string();
}

void LevelManager::DogBark() {
  if (platform::Store::getInt("prsssing") == 1 || !barkingSound || isBarking) return;
  platform::instantiate(*barkingSound, transform().position(), platform::quat(1, 0, 0, 0));
  const std::string clip = barkClipName();
  if (playerAnimationComponent && !clip.empty() && playerAnimationComponent->hasClip(clip)) {
    startRoutine(BarkManager());
    playerAnimationComponent->crossFade(clip);
  }
}

platform::Routine LevelManager::BarkManager() {
  isBarking = true;
  const platform::AnimationState* bark = playerAnimationComponent ? playerAnimationComponent->state(barkClipName()) : nullptr;
  co_await platform::realSeconds(bark ? bark->length : 0);
  isBarking = false;
}

void LevelManager::JumpButtonClicked() {
  if (!playerAnimationComponent || playerAnimationComponent->isPlaying("jump")) return;
  playerAnimationComponent->play("jump");
  const platform::AnimationState* jump = playerAnimationComponent->state("jump");
  invoke("EndJumpAnim", jump ? jump->length : 0);
}

void LevelManager::EndJumpAnim() {
  if (playerAnimationComponent && !playerAnimationComponent->isPlaying("run")) playerAnimationComponent->play("Idle01");
  if (!dogplayersetup) return;
  if (auto* mover = dogplayersetup->getComponent<platform::CharacterMover>()) {
    mover->center = platform::vec3(0.51f, 4.61f, 1.54f);
  } else if (dogplayersetup->transform().childCount() > 0) {
    dogplayersetup->transform().child(0)->setLocalPosition(platform::vec3(0));
  }
}

void LevelManager::ScopeOn() {
  const bool turningOn = !scopecounter;
  for (const auto& r : scope)
    if (r) r->setEnabled(!turningOn);
  for (const auto& h : hitmarks) show(h, !turningOn);
  scopecounter = turningOn;
  show(scopeobject, turningOn);
}

}  // namespace game
