// Pause and resume, the exits of the panels (retry, next level, main menu) and the adverts a
// level shows: one after every pause, and one after every 15th kill behind a 3-2-1-0 countdown.
#include "game/frontend/front_end.h"
#include "game/mission/level_manager.h"
#include "game/services/ads_utility.h"
#include "game/services/custom_analytics.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace game {

namespace {
// Scene indices as loadSceneAsync takes them, so they must follow the order of the scenes in the
// build.
constexpr int kMainMenu = 1;
constexpr int kGameplay = 6;
constexpr int kOpenModesChapter = 3;
constexpr float kCountdownTimeScale = 0.00001f;

void show(const platform::Ref<platform::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

void muteAudible(platform::GameObject& root, bool mute) {
  for (platform::AudioSource* s : root.getComponentsInChildren<platform::AudioSource>(false)) s->mute = mute;
}

// The loading screen's bar follows the load: a slider, or else a filled image.
void showProgress(platform::GameObject* screen, float progress) {
  if (!screen) return;
  if (auto* slider = screen->getComponentInChildren<platform::ui::Slider>(true)) {
    slider->setValueWithoutNotify(progress);
    return;
  }
  for (platform::ui::Image* image : screen->getComponentsInChildren<platform::ui::Image>(true))
    if (image->type == platform::ui::ImageType::Filled) image->setFillAmount(progress);
}
}  // namespace

// Time stands still from here on, so the advert's delay has to be counted in real seconds.
// ResumeGame does not cancel that routine: a player who resumes within 2.25 seconds still gets the
// advert.
void LevelManager::PauseGame() {
  AdsUtility::hideBanner();
  AdsUtility::showBigBanner(BigBannerPosition::Right, false);
  frontend::click();
  CustomAnalytics::logDesignEvent("User_PausedGame");
  ispause = true;
  platform::Time::setTimeScale(0);
  startRoutine(DelayedAd(2.25f));
  VehicleAudioSourceManager(false);
}

platform::Routine LevelManager::DelayedAd(float duration) {
  co_await platform::realSeconds(duration);
  AdsUtility::showAd(false);
}

void LevelManager::ResumeGame() {
  AdsUtility::hideBigBanner();
  AdsUtility::showBanner();
  ispause = false;
  CustomAnalytics::logDesignEvent("User_Resumed");
  frontend::click();
  platform::Time::setTimeScale(1);
  platform::AudioListener::pause = false;
  VehicleAudioSourceManager(true);
}

// True makes the vehicles audible, so the value is inverted into a mute flag. Vehicles that are
// not active in the scene are left alone.
void LevelManager::VehicleAudioSourceManager(bool value) {
  if (CurrentBike && CurrentBike->activeInHierarchy()) muteAudible(*CurrentBike, !value);
  if (!cars.empty() && cars[0] && cars[0]->activeInHierarchy()) muteAudible(*cars[0], !value);
}

void LevelManager::RetryLevel() {
  AdsUtility::hideBigBanner();
  AdsUtility::showBanner();
  frontend::click();
  // ispause tells a retry from the pause panel apart from one after a failed level; only the
  // former is logged.
  if (ispause) CustomAnalytics::logDesignEvent("User_Retry_" + std::to_string(chapterIndex + 1) + "_" + std::to_string(Current));
  show(Game_Elements.LoadingScreen, true);
  // Reloads the running scene with CurrentLevel unchanged, so awake sets up the same level again.
  startRoutine(AdWait(platform::SceneManager::activeSceneIndex()));
}

void LevelManager::NextLevel() {
  AdsUtility::hideBigBanner();
  AdsUtility::showBanner();
  frontend::click();
  CustomAnalytics::logDesignEvent("User_NextPressed");
  // The chapter's last level leads to the main menu and leaves CurrentLevel as it is.
  if (Current == static_cast<int>(Levels.size())) {
    startRoutine(AdWait(kMainMenu));
    return;
  }
  GameManager& gm = GameManager::Instance();
  gm.CurrentLevel += 1;
  show(Game_Elements.LoadingScreen, true);
  // Going from level 4 to 5 loads the gameplay scene; from 5 to 6 the player lands in the main
  // menu with CurrentLevel already at 6.
  startRoutine(AdWait(gm.CurrentLevel <= 5 ? kGameplay : kMainMenu));
  platform::Store::setInt("BackFromGP", 1);
}

void LevelManager::MainMenu() {
  AdsUtility::hideBigBanner();
  AdsUtility::showBanner();
  CustomAnalytics::logDesignEvent("User_MainmenuBtnPress");
  frontend::click();
  show(Game_Elements.LoadingScreen, true);
  startRoutine(AdWait(kMainMenu));
}

// Called from AdWait, so a retry counts as leaving the mode too. Level 2 reports enemy kills and
// level 1 civilian casualties; the closing event is sent even when the count gives no milestone.
void LevelManager::recordOpenModeMilestone() const {
  if (chapterIndex != kOpenModesChapter) return;
  int count = 0;
  std::string prefix, closing;
  if (Current == 2) {
    count = killed;
    prefix = "ZombieKillCount_";
    closing = "UserAborted_ZombieMode";
  } else if (Current == 1) {
    count = civilainCasualityCount;
    prefix = "CivilianKillCount_";
    closing = "UserAborted_FreeMode";
  } else {
    return;
  }
  if (std::optional<int> milestone = CustomAnalytics::KillCountMilestone(count))
    CustomAnalytics::logDesignEvent(prefix + std::to_string(*milestone));
  CustomAnalytics::logDesignEvent(closing);
}

platform::Routine LevelManager::AdWait(int no) {
  recordOpenModeMilestone();
  // The pause panel leaves the time scale at 0, and the scaled wait below would then never end.
  platform::Time::setTimeScale(1);
  co_await platform::seconds(2);
  startRoutine(WaitForNativeAd(no));
}

platform::Routine LevelManager::WaitForNativeAd(int no) {
  // With the two seconds in AdWait, loading starts about three seconds after the button press.
  co_await platform::seconds(1);
  // The scene loads in the background; the loading screen's bar shows how far it has got.
  std::shared_ptr<platform::AsyncOperation> load = platform::SceneManager::loadSceneAsync(no);
  platform::Ref<platform::GameObject> screen = Game_Elements.LoadingScreen;
  while (load && !load->isDone) {
    showProgress(screen.get(), load->progress);
    co_await platform::nextFrame();
  }
}

// Not tied to free mode, despite the name: EnemyKilled starts it in any level. A count of 30
// passes, 31 leaves a remainder of 1 and ends here, and after 630 no more adverts come.
platform::Routine LevelManager::FreeModeAdManager() {
  if (killed < 15 || killed > 630 || killed % 15 != 0) co_return;
  ispause = true;
  platform::Time::setTimeScale(kCountdownTimeScale);
  show(freeModeAdLoader, true);
  platform::ui::Text* text = freeModeAdLoader ? freeModeAdLoader->getComponentInChildren<platform::ui::Text>(true) : nullptr;
  platform::Ref<platform::ui::Text> countdown = text;
  int timer = 3;
  // Shows 3, 2, 1 and 0 for one real second each, so the advert comes after four seconds and play
  // resumes after five. Scaled waits would hardly advance at this time scale.
  while (timer >= 0) {
    if (countdown) countdown->setText(std::to_string(timer));
    timer -= 1;
    co_await platform::realSeconds(1);
  }
  AdsUtility::showAd(false);
  if (countdown) countdown->setText("");
  co_await platform::realSeconds(1);
  ispause = false;
  platform::Time::setTimeScale(1);
  platform::AudioListener::pause = false;
  show(freeModeAdLoader, false);
}

// allAudioSource ends up holding just the sources this call switched off, as those already
// disabled are skipped.
void LevelManager::StopAllSounds() {
  allAudioSource.clear();
  for (platform::AudioSource* s : platform::findObjectsOfType<platform::AudioSource>(false)) {
    if (!s->isActiveAndEnabled()) continue;
    allAudioSource.push_back(s);
    s->setEnabled(false);
  }
  // The loop may have disabled the effects source as well, so it is switched back on last.
  if (SFX_Elements.FXAudioSource) SFX_Elements.FXAudioSource->setEnabled(true);
}

}  // namespace game
