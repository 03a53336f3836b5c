// Level set-up and start: what the controller does from the scene's load until the player
// confirms the objective and play begins.
#include "game/campaign/level_difficulty.h"
#include "game/frontend/front_end.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/mission/level_manager.h"
#include "game/mission/shooter_hooks.h"
#include "game/mission/type_writer.h"
#include "game/player/camera_manager.h"
#include "game/services/ads_utility.h"
#include "game/services/custom_analytics.h"
#include "game/state/chapter_script.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/packages/car/car_camera.h"
#include "platform/packages/minimap/mini_map.h"
#include "platform/packages/npc/npc_registry.h"
#include "platform/packages/shooter/shooter_player.h"
#include "platform/packages/shooter/weapon_set.h"
#include "platform/packages/waypoint/waypoint_mover.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace {
constexpr int kOpenModesChapter = 3;
constexpr float kReadingTimeScale = 0.0001f;

void show(const platform::Ref<platform::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

// The text shown by an object: its own Text, or the first in its children.
platform::ui::Text* textOf(platform::GameObject& o) {
  if (auto* t = o.getComponent<platform::ui::Text>()) return t;
  return o.getComponentInChildren<platform::ui::Text>(true);
}
}  // namespace

// The steps build on each other: the chapter gives Levels, Current picks one of them, the
// difficulty table adjusts it, and only then are the player and the objective dialog brought in,
// directly or after the cut-scene.
void LevelManager::awake() {
  instance = this;
  GameManager& gm = GameManager::Instance();
  show(BikeExitBtn, true);
  show(BikeSpawnBtn, false);
  // Stays false until the player confirms the objective in OK_DIALOG_PRESSED.
  gm.isgamestart = false;
  // A car sequence counts its objectives from zero in every level it starts in.
  gm.CarObjectives = 0;
  win = 0;

  chapterIndex = GameManager::currentChapter;
  ChapterScript* chapter = chapterIndex >= 0 && chapterIndex < static_cast<int>(chapters.size())
                               ? chapters[static_cast<std::size_t>(chapterIndex)].get()
                               : nullptr;
  if (!chapter) {
    platform::log::errorf("{}: LevelManager has no chapter {} ({} listed)", gameObject().path(), chapterIndex,
                          chapters.size());
    // Without a chapter there are no levels to choose from, so the rest of the set-up is skipped.
    return;
  }
  isFreeMode = chapter->isFreeMode;
  // An empty slot or an object without LevelData still takes a place as null, which keeps
  // Levels[Current - 1] in line with the level number.
  Levels.clear();
  for (const auto& levelObject : chapter->levelArray)
    Levels.push_back(levelObject ? levelObject->getComponent<LevelData>() : nullptr);

  // CurrentBike in GameManager counts from one: a value of 2 keeps Bike[1] and destroys the
  // others. The same number picks the dog's texture below.
  for (std::size_t i = 0; i < Bike.size(); ++i) {
    if (static_cast<int>(i) == gm.CurrentBike - 1) {
      CurrentBike = Bike[i];
    } else if (Bike[i]) {
      platform::destroy(Bike[i].get());
    }
  }
  if (DogMaterial && gm.CurrentBike >= 1 && gm.CurrentBike <= static_cast<int>(DogsTexture.size()))
    DogMaterial->repaint(DogsTexture[static_cast<std::size_t>(gm.CurrentBike - 1)].paint);

  // Cars count from zero, unlike bikes. All but the chosen one are hidden, and this has to happen
  // before slot 0 is overwritten, or the first car would no longer be reachable through the list.
  int chosenCar = -1;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    if (static_cast<int>(i) == gm.CurrentCar) chosenCar = static_cast<int>(i);
    else show(cars[i], false);
  }
  // The rest of the class takes cars[0] as the player's car. With CurrentCar at 2, slots 0 and 2
  // then hold the same object; with no match, slot 0 keeps the first car, already hidden.
  if (chosenCar >= 0 && !cars.empty()) cars[0] = cars[static_cast<std::size_t>(chosenCar)];
  if (rccCameraObject && !cars.empty() && cars[0])
    if (auto* follow = rccCameraObject->getComponent<platform::car::CarCamera>()) follow->setTarget(&cars[0]->transform());

  Current = gm.CurrentLevel;
  show(RFPSObject, false);
  HideOrActiveCanvas(false);
  ActivateLevel();
  // Runs after ActivateLevel, because it works on the level chosen there and may replace the
  // LevelTime that was copied from it.
  applyDifficultyTable();

  // The weapon the player chose in the shop, or the rifle with the scope in a sniper level.
  if (playerWeapons) {
    LevelData* lvl = level();
    playerWeapons->armEntry(lvl && lvl->isSniper ? 6 : platform::Store::getInt("CurrentWeapon_Index", 1));
  }
  if (fPSPlayer) {
    shooterHooks_ = std::make_unique<ShooterHooks>(*this);
    shooterHooks_->attach(*fPSPlayer);
  }

  // The bar is the shooting button's parent, so switching it affects the buttons under it
  // together.
  const bool openModes = chapterIndex == kOpenModesChapter;
  if (shootingButton)
    if (platform::GameObject* bar = shootingButton->parentObject()) bar->setActive(openModes);
  show(coinsCount, openModes);
  if (coinsCount)
    if (auto* t = textOf(*coinsCount)) t->setText("0");
  if (openModes && pauseText) pauseText->setText("Be the dirty cop.");
  // Outside the open modes the bar's buttons come only with the zones that offer them (and the
  // on-foot one with a switch into a vehicle).
  if (!openModes) {
    show(carButton, false);
    show(bikeButton, false);
    show(shootingButton, false);
  }

  // Without a cut-scene the player and the dialog come at once; with one, CutSceneOff makes the
  // same two calls when it ends.
  if (LevelData* lvl = level()) {
    if (!lvl->CutScene) {
      SpawnPlayer();
      InitializeObjective();
    } else {
      CutSceneOn();
    }
  }
  // The music plays at half volume during the level and onDisable doubles it again, for example
  // 0.8 to 0.4 and back to 0.8. The two factors must stay each other's inverse.
  if (SoundManager* sm = SoundManager::Instance())
    if (auto* src = sm->ownAudioSource()) src->volume *= 0.5f;
  if (isFreeMode) startRoutine(FreeModeAdManager());
  if (isFreeMode && Current == 2) show(FriendPlayer, false);
}

void LevelManager::start() {
  // GameManager carries its state from one scene to the next, and a leftover "Loose" would keep
  // GameTimer from counting down.
  GameManager::Instance().GameStatus.clear();
  // Lifts the mute that OnLevelStatus sets when a level ends.
  if (SoundManager* sm = SoundManager::Instance())
    if (auto* src = sm->ownAudioSource()) src->mute = false;
  if (chapterIndex == kOpenModesChapter) {
    if (Current == 2) CustomAnalytics::logDesignEvent("User_Started_ZombieMode");
    else if (Current == 1) CustomAnalytics::logDesignEvent("User_Started_FreeMode");
  } else {
    CustomAnalytics::logDesignEvent("User_Started_" + std::to_string(chapterIndex + 1) + "_" + std::to_string(Current));
  }
  // The first call comes without delay, so a limit of 60 drops to 59 right away.
  // applyDifficultyTable may switch the timer on, which works because awake runs before this.
  if (isTimerEnabled) invokeRepeating("GameTimer", 0, 1);
  LevelData* lvl = level();
  // The dog's two order buttons need both flags; either one alone leaves them hidden.
  const bool companionOrders = lvl && lvl->isUnlimitedKills && lvl->isCivilians;
  show(AiDogAttackbtn, companionOrders);
  show(AiDogstopbtn, companionOrders);
  if (isFreeMode) invoke("ammodelay", 0.5f);
}

void LevelManager::onEnable() {
  AdsUtility::showBanner();
  // The set-up has just opened the objective dialog with the big banner beside it (awake runs
  // right before this); hiding it here would leave the dialog without it.
  const auto& dialog = Game_Elements.objectiveDialog;
  if (dialog && dialog->activeInHierarchy()) return;
  AdsUtility::hideBigBanner();
}

void LevelManager::onDisable() {
  if (SoundManager* sm = SoundManager::Instance())
    if (auto* src = sm->ownAudioSource()) src->volume *= 2.0f;
  AdsUtility::showBanner();
  AdsUtility::hideBigBanner();
}

// True hides, the reverse of setActive. A canvas with a CanvasGroup only turns transparent and its
// object stays active; one without is deactivated.
void LevelManager::HideOrActiveCanvas(bool hide) {
  for (const auto& canvas : Canvas) {
    if (!canvas) continue;
    if (auto* group = canvas->getComponent<platform::ui::CanvasGroup>()) group->setAlpha(hide ? 0.0f : 1.0f);
    else canvas->gameObject().setActive(!hide);
  }
}

void LevelManager::ActivateLevel() {
  for (const auto& l : Levels)
    if (l) l->gameObject().setActive(false);
  // Every chapter's levels share this scene: the other chapters' levels go too, or their
  // triggers, bags and bomb sites would stay live beside the chosen one.
  for (const auto& chapter : chapters)
    if (chapter)
      for (const auto& other : chapter->levelArray)
        if (other) other->setActive(false);
  // Level numbers start at one: level 3 is Levels[2]. A number out of range and a null slot are
  // handled alike.
  const int index = Current - 1;
  if (index < 0 || index >= static_cast<int>(Levels.size()) || !Levels[static_cast<std::size_t>(index)]) {
    platform::log::errorf("{}: chapter {} has no level {} ({} levels)", gameObject().path(), chapterIndex, Current,
                          Levels.size());
    // Objectives and LevelTime keep their earlier values here, so callers have to test level()
    // before relying on them.
    currentLevel = nullptr;
    return;
  }
  LevelData& lvl = *Levels[static_cast<std::size_t>(index)];
  lvl.gameObject().setActive(true);
  currentLevel = &lvl;
  // The manager counts down its own Objectives and LevelTime, and the values in LevelData stay as
  // the level's starting point.
  Objectives = lvl.Objective;
  LevelTime = lvl.LevelTime;
}

// The chapter's difficulty table (content/difficulty, game/campaign) sets the level's enemies
// before they are shown, and a time limit puts the level on the timer.
void LevelManager::applyDifficultyTable() {
  LevelData* lvl = level();
  if (!lvl) return;
  const campaign::LevelDifficulty* row = campaign::applyDifficulty(chapterIndex, Current, *lvl);
  // A row without a time limit leaves the timer settings alone, though applyDifficulty has already
  // run on the level by then.
  if (!row || !row->timeLimit) return;
  LevelTime = static_cast<float>(*row->timeLimit);
  isTimerEnabled = true;
  show(CountDownText, true);
  // Shows the full limit before the first tick, for example "1:30" for 90.
  showTimer();
}

// Each call moves on to the next entry of the level's playerType list, so it must run once per
// change of player. Past the end of the list nothing is switched, but the index has still
// advanced.
void LevelManager::SpawnPlayer() {
  LevelData* lvl = level();
  if (!lvl) return;
  currentPlayerID += 1;
  if (currentPlayerID >= static_cast<int>(lvl->playerType.size())) return;
  playerType = lvl->playerType[static_cast<std::size_t>(currentPlayerID)];
  if (playerType == PlayerType::Dog) {
    show(dogobj, true);
    PlayerMain = platform::GameObject::findWithTag("Player");
    // The minimap follows the camera rig, not the dog itself.
    if (CameraManager* rig = CameraManager::singelton; rig && map)
      if (auto* miniMap = map->getComponentInChildren<platform::MiniMap>(true)) miniMap->setTarget(&rig->transform());
  }
  // The car's camera, controls and body are switched off for each player type, so ChangePlayer
  // starts from the same state whichever one comes next.
  isRFPS = false;
  show(rccCameraObject, false);
  show(rccControls, false);
  if (!cars.empty()) show(cars[0], false);
  ChangePlayer();
}

// The timings interlock. With a CutSceneTime of 6 the fade starts at 6 seconds and is fully black
// at 7, just when CutSceneOff, waiting 6 + 1, clears the scene and brings the canvases back.
void LevelManager::CutSceneOn() {
  LevelData* lvl = level();
  if (!lvl || !lvl->CutScene) return;
  crosshire(false);
  lvl->CutScene->setActive(true);
  startRoutine(CutSceneOff(lvl->CutSceneTime + 1));
  Fade(1, lvl->CutSceneTime);
  HideOrActiveCanvas(true);
}

platform::Routine LevelManager::CutSceneOff(float delay) {
  co_await platform::realSeconds(delay);
  // Switches off the children and leaves the CutScene object itself active.
  if (LevelData* lvl = level(); lvl && lvl->CutScene)
    for (platform::Transform* child : lvl->CutScene->transform().children()) child->gameObject().setActive(false);
  HideOrActiveCanvas(false);
  SpawnPlayer();
  platform::Time::setTimeScale(kReadingTimeScale);
  InitializeObjective();
}

// The parts add up to duration: a wait of 0.2, a delay of 0.2 and 0.6 of darkening. Each callback
// checks its reference again, as the image may be gone by then. At the end the image is switched
// off, so the black does not stay.
void LevelManager::Fade(float duration, float delay) {
  if (!fadeImage) return;
  platform::ui::Image& image = *fadeImage;
  image.colour = platform::Colour{0, 0, 0, 0};
  image.gameObject().setActive(true);
  platform::Ref<platform::ui::Image> ref = fadeImage;
  // The first tween changes nothing on the screen: it is the wait before the fade.
  platform::tween::colour(image, platform::Colour{0, 0, 0, 0}, 0.2f * duration)
      .setDelay(delay)
      .setUpdateRealTime(true)
      .onComplete([ref, duration] {
        if (!ref) return;
        platform::tween::colour(*ref, platform::Colour{0, 0, 0, 1}, 0.6f * duration)
            .setDelay(0.2f * duration)
            .setUpdateRealTime(true)
            .onComplete([ref] {
              if (ref) ref->gameObject().setActive(false);
            });
      });
}

void LevelManager::crosshire(bool active) { startRoutine(changecrosshire(active)); }

platform::Routine LevelManager::changecrosshire(bool active) {
  co_await platform::seconds(0.1);
  // isfirst turns true once the search is done. The first call therefore waits a full second
  // before it looks for the tagged objects; later ones wait 0.1 and reuse the list, which does not
  // include crosshairs created afterwards.
  if (!isfirst) {
    co_await platform::seconds(0.9);
    isfirst = true;
    cross.clear();
    for (platform::GameObject* o : platform::GameObject::findGameObjectsWithTag("crosshire")) cross.push_back(o);
  }
  for (const auto& c : cross) {
    if (!c) continue;
    c->setActive(active);
    // Pure red, with an alpha that follows the active state.
    if (auto* image = c->getComponent<platform::ui::Image>()) image->colour = platform::Colour{1, 0, 0, active ? 1.0f : 0.0f};
  }
}

void LevelManager::InitializeObjective() {
  showNativeAd();
  show(Game_Elements.objectiveDialog, true);
  LevelData* lvl = level();
  const std::string objective = lvl ? lvl->ObjectiveString : std::string();
  if (objectiveText) {
    // The whole text is set before typing starts, so the objective can still be read when the
    // scene has no TypeWriter.
    objectiveText->setText(objective);
    if (TypeWriter* writer = TypeWriter::Instance())
      writer->TypeText(objectiveText.get(), objective, 0.05f, objectivetypesound.get());
    else
      platform::log::errorf("{}: no TypeWriter in the scene to type the objective", gameObject().path());
  }
  platform::Time::setTimeScale(kReadingTimeScale);
}

void LevelManager::showNativeAd() {
  AdsUtility::hideBanner();
  AdsUtility::showBigBanner(BigBannerPosition::Right, false);
}

// Undoes what InitializeObjective set up: time runs again, the dialog and its typing sound stop,
// and the big banner gives way to the small one.
void LevelManager::OK_DIALOG_PRESSED() {
  frontend::click();
  GameManager::Instance().isgamestart = true;
  platform::AudioListener::pause = false;
  platform::Time::setTimeScale(1);
  if (LevelData* lvl = level(); lvl && lvl->Targethuman) {
    platform::GameObject& target = lvl->Targethuman->gameObject();
    if (auto* animator = target.getComponent<platform::Animator>()) {
      animator->setBool("idle", false);
      animator->setBool("run", true);
    }
    std::vector<platform::WaypointMover*> paths = target.getComponents<platform::WaypointMover>();
    // The order of the components matters: the first path is the one used until now, the second
    // the one to run along. A target with fewer than two keeps its mover as it is.
    if (paths.size() >= 2) {
      paths[0]->setEnabled(false);
      paths[1]->setEnabled(true);
    }
  }
  show(Game_Elements.objectiveDialog, false);
  if (objectivetypesound) objectivetypesound->stop();
  AdsUtility::showBanner();
  AdsUtility::hideBigBanner();
  if (isFreeMode && nPCRegistry) nPCRegistry->removeFirst();
}

void LevelManager::Set_text(std::string text) {
  if (!CountDownText) return;
  if (auto* t = textOf(*CountDownText)) t->setText(std::move(text));
}

// Scheduled by name from start, half a second in, for free mode. The shift is relative, so a
// second call would move the counter by 2200 in total.
void LevelManager::ammodelay() {
  if (AmmoCountbtn) {
    if (auto* rect = AmmoCountbtn->getComponent<platform::ui::RectTransform>())
      rect->setAnchoredPosition(rect->anchoredPosition + platform::vec2(1100, 0));
    else
      AmmoCountbtn->transform().setPosition(AmmoCountbtn->transform().position() + platform::vec3(1100, 0, 0));
  }
  if (playerWeapons)
    if (platform::Weapon* w = playerWeapons->weapon(playerWeapons->currentEntry())) {
      // Applies to the weapon in hand at this moment; the other entries keep their own ammunition.
      w->ammo = 999900;
      w->maxAmmo = 950000;
    }
}

}  // namespace game
