#pragma once
// The level controller of the gameplay scene. The scene holds every chapter and level; at load
// the controller keeps the chosen level, bike and car, places the player in the level's first
// mode and types the objective while the world crawls; during play it switches the player's rig,
// counts kills, casualties and objectives, runs the timer, decides the outcome once, and serves
// the pause and exit buttons and the in-level advert pacing.
//
// One class, implemented by concern: level_manager.cpp (instance, lifecycle, reflection),
// level_setup.cpp (set-up and start), player_mode_switch.cpp (rigs), level_outcome.cpp
// (counters, timer, outcome), pause_and_exits.cpp (pause, exits, advert pacing).
#include <memory>
#include <string>
#include <vector>

#include "game/state/game_dialogues.h"
#include "game/state/player_type.h"
#include "game/state/sfx_objects.h"
#include "platform/anim/figure.h"
#include "platform/audio/audio_source.h"
#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

namespace platform {
class Animation;
class Camera;
class MeshRenderer;
class NPCRegistry;
class ShooterPlayer;
class WeaponSet;
namespace ui {
class Canvas;
class Image;
class Text;
}  // namespace ui
}  // namespace platform

namespace game {

class ChapterScript;
class LevelData;
class Dog;

// One skin of the companion: the paint its figure wears for one bike number.
// World heights at which a rig is placed when the player leaves another one (the spawn point
// moves there). Scene data: the city's ground and each rig's pivot decide them.
struct GroundHeights {
  float Car = -55.5f;
  float Bike = -57.63271f;
  float RFPS = -58.32f;
  float of(PlayerType next) const;
  static void describe(platform::Describe<GroundHeights>& d);
};

struct DogSkin {
  std::vector<platform::FigurePaint> paint;
  static void describe(platform::Describe<DogSkin>& d);
};

class LevelManager : public platform::Behaviour {
 public:
  // --- data model, in declaration order ---
  int chapterIndex = 0;
  PlayerType playerType = PlayerType::RFPS;
  static platform::Ref<LevelManager> instance;
  platform::Ref<platform::GameObject> FriendPlayer;
  platform::Ref<platform::GameObject> PlayerMain;
  platform::Ref<platform::GameObject> RFPSObject;
  platform::Ref<platform::Transform> fpsCamera;
  platform::Ref<platform::GameObject> _fPSPlayer;
  std::vector<platform::Ref<platform::GameObject>> Bike;
  std::vector<platform::Ref<platform::GameObject>> cars;  // entry 0: the car in use
  platform::Ref<platform::GameObject> rccControls;
  platform::Ref<platform::GameObject> rccCameraObject;
  platform::Ref<platform::GameObject> freeModeAdLoader;
  platform::Ref<platform::GameObject> parkingFiller;
  platform::Ref<platform::GameObject> bikeExitButton, bikeSpawnButton;
  platform::Ref<platform::GameObject> joystick, run, zoomButton;
  platform::Ref<platform::ui::Image> fadeImage;
  platform::Ref<platform::ui::Text> enemyCount;
  platform::Ref<platform::GameObject> coinsCount;
  platform::Ref<platform::ui::Text> completeCoinsText;
  platform::Ref<platform::ui::Text> pauseText;
  int killed = 0;
  platform::Ref<platform::GameObject> CurrentBike;
  Game_Dialogues Game_Elements;
  std::vector<platform::Ref<platform::GameObject>> wintext;
  int win = 0;
  std::vector<platform::Ref<platform::GameObject>> gameplaycanvas;
  platform::Ref<platform::GameObject> map;
  platform::Ref<platform::GameObject> OK;
  SFX_Objects SFX_Elements;
  platform::Ref<platform::AudioSource> levelcompsound;
  std::vector<platform::Ref<ChapterScript>> chapters;
  std::vector<platform::Ref<LevelData>> Levels;
  std::vector<platform::Ref<platform::ui::Canvas>> Canvas;
  int Current = 1;
  bool isTimerEnabled = false;
  bool isFreeMode = false;
  platform::Ref<platform::GameObject> BikeExitBtn, BikeSpawnBtn;
  bool isRFPS = false;
  platform::Ref<platform::ShooterPlayer> fPSPlayer;
  platform::Ref<platform::WeaponSet> playerWeapons;
  platform::Ref<platform::NPCRegistry> nPCRegistry;
  platform::Ref<platform::AudioSource> objectivetypesound;
  platform::Ref<platform::ui::Text> objectiveText;
  platform::Ref<platform::GameObject> levelcompletecutscene;
  platform::Ref<platform::AudioSource> levelcompletecutscenesfx, levelcompletecutscenesfx1;
  float LevelTime = 0;
  int Objectives = 0;
  std::vector<std::string> Instruction;
  platform::Ref<platform::GameObject> bikeButton, carButton, shootingButton;
  platform::Ref<platform::GameObject> scopeobject;
  bool scopecounter = false;
  std::vector<platform::Ref<platform::MeshRenderer>> scope;
  std::vector<platform::Ref<platform::GameObject>> hitmarks;
  platform::Ref<platform::Animation> playerAnimationComponent;
  platform::Ref<Dog> currentDog;  // the active companion's data, handed over by its controller
  bool isBarking = false;
  platform::Asset<platform::Template> barkingSound;
  platform::Ref<platform::AudioSource> DS;
  platform::Ref<platform::GameObject> dogplayersetup;
  platform::Ref<platform::GameObject> fpsControls, dogControls;
  platform::Ref<platform::GameObject> fpsobj, dogobj;
  platform::Ref<platform::GameObject> ArrowPointer, BombDiffuseText, BombDiffuseButton, CountDownText,
      returnobjectivedialogue, attackbtn, barkbtn, jumpbtn;
  platform::Ref<platform::Transform> endCutsceneTransform;
  platform::Ref<platform::Camera> FpsCamera, WeaponCamera;
  // The companion's figure and its skins: our figures wear paint sets rather than textures, so
  // the skin of bike number n is entry n - 1 of DogsTexture, painted onto DogMaterial.
  platform::Ref<platform::Figure> DogMaterial;
  std::vector<DogSkin> DogsTexture;
  platform::Ref<platform::GameObject> AmmoCountbtn;
  platform::Ref<platform::GameObject> AiDogAttackbtn, AiDogstopbtn;
  int collectedCoins = 0;
  std::vector<platform::Ref<platform::GameObject>> cross;
  bool isfirst = false;
  int currentPlayerID = -1;
  platform::Ref<platform::GameObject> transitionImage;
  platform::Ref<LevelData> currentLevel;
  bool iscomplete = false;
  bool ispause = false;
  std::vector<platform::Ref<platform::AudioSource>> allAudioSource;
  int civilainCasualityCount = 0;
  GroundHeights groundHeights;
  // The level timer's text (m:ss), when the scene shows one.
  platform::Ref<platform::ui::Text> timerText;

  LevelManager();
  ~LevelManager() override;

  // The live controller of the loaded gameplay scene (null when there is none).
  static LevelManager* Instance();

  // --- set-up and start ---
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void HideOrActiveCanvas(bool hide);
  void ActivateLevel();
  void applyDifficultyTable();
  void SpawnPlayer();
  void InitializeObjective();
  void CutSceneOn();
  platform::Routine CutSceneOff(float delay);
  void Fade(float duration, float delay);
  void crosshire(bool active);
  platform::Routine changecrosshire(bool active);
  void showNativeAd();
  void OK_DIALOG_PRESSED();
  void Set_text(std::string text);
  void ammodelay();

  // --- player modes ---
  void ChangePlayer();
  bool DisableCurrentConfiguration(PlayerType currentPlayerType, PlayerType desiredCurrentType);
  void MakeMeABike();
  void MakeMeACar();
  void MakeMeAShooter();
  platform::Routine DelayedChangePlayer(float delay);
  platform::Routine DelayedKinematica(float delay);
  platform::Routine DelayedEnabler();
  void ButtonsManager(PlayerType desiredPlayerType, bool value);
  void DogBark();
  platform::Routine BarkManager();
  void JumpButtonClicked();
  void EndJumpAnim();
  void ScopeOn();

  // --- counters and outcome ---
  void EnemyKilled();
  void CivilianKilled();
  void UpdateKillCount();
  void GameTimer();
  void OnLevelCheck(bool isFPSDeath);
  void LevelFail();
  platform::Routine OnLevelStatus();
  void UpdateLevel();
  void AddCoins(int coins);
  platform::Routine CoinsAnimator(int coinsAmount);
  platform::Routine DelayedSoundFX(float delay);
  void UpdateCoins();
  void ItemButtonOkClicked();
  void DiffuseBomb();
  void CatchPrisoner();

  // --- pause, exits and advert pacing ---
  void PauseGame();
  void ResumeGame();
  void RetryLevel();
  void NextLevel();
  void MainMenu();
  void StopAllSounds();
  void VehicleAudioSourceManager(bool value);
  platform::Routine DelayedAd(float duration);
  platform::Routine FreeModeAdManager();
  platform::Routine AdWait(int no);
  platform::Routine WaitForNativeAd(int no);

  // The level being played (null before set-up or with a broken level list).
  LevelData* level() const;

  static void describe(platform::Describe<LevelManager>& d);

  // The listener the on-foot player reports its death and scope to (shooter_hooks.h).
  class ShooterHooks;

 private:
  // Stands the rig's object at the spawn point, or at `node`.
  void placeAt(platform::GameObject& object, platform::Transform& node) const;
  void moveSpawnPoint(const platform::Transform& from, float groundHeight) const;
  void removeAllCharacters();
  // The friend of the free mode, back at the spawn point and 3 units along -z.
  void placeFriend(bool throughRegistry);
  void recordOpenModeMilestone() const;
  std::string barkClipName() const;
  void hideChapterLevels();
  void showTimer();

  std::unique_ptr<ShooterHooks> shooterHooks_;
};

}  // namespace game
