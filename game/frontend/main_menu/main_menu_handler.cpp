/*
 * Button handlers play the click and then load a scene by number, switch a dialog or open a page.
 * The balance lives in GameData and update() copies it to the label, so code that changes the
 * coins need not touch the text. A finished rewarded video pays 100 coins in one step, while
 * AddCoins() counts its sum up over a second with sounds beside it.
 */
#include "game/frontend/main_menu/main_menu_handler.h"

#include <memory>
#include <string>

#include "game/frontend/front_end.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/services/ads_utility.h"
#include "game/services/custom_analytics.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "platform/app/app.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"

namespace game {

using platform::SceneManager;
using platform::Store;

namespace {
constexpr int kLevelSelection = 2;
constexpr int kBikeSelection = 3;
constexpr int kWeaponSelection = 5;
constexpr int kFiringRange = 8;
}  // namespace

platform::Ref<MainMenuHandler> MainMenuHandler::instance;

void MainMenuHandler::onEnable() {
  // The static reference follows the menu enabled last; the module's reset handler clears it for a
  // relaunch.
  instance = this;
  frontend::unmuteSoundManagerSource();
  AdsUtility::showBanner();
  AdsUtility::hideBigBanner();
}

void MainMenuHandler::start() {
  GameManager& gm = frontend::runState();
  // The sound manager starts the menu music when it is created, so the first menu of a run leaves it.
  if (gm.isFirsttime) gm.isFirsttime = false;
  else if (SoundManager* s = SoundManager::Instance()) s->MMBgSound();
  platform::App::setTargetFrameRate(60);
  // Time scale and audio pause are global, so values left by an earlier scene would otherwise
  // carry over into the menu.
  platform::Time::setTimeScale(1);
  platform::AudioListener::pause = false;
}

void MainMenuHandler::update() { txtCoins->setText(std::to_string(GameData::Coins())); }

void MainMenuHandler::PlayBtn() {
  // PlayBtn() stores 0 and GoToWeaponSelection() stores 1, so the flag tells whether the weapon
  // screen was opened straight from the menu or the player went by way of the levels.
  Store::setInt("IS_DIRECT", 0);
  frontend::click();
  CustomAnalytics::logDesignEvent("User_Pressed_MainMenuButton");
  AdsUtility::showAd(false);
  SceneManager::loadScene(kLevelSelection);
}

void MainMenuHandler::GoToBikeSelection() {
  frontend::click();
  AdsUtility::showAd(false);
  SceneManager::loadScene(kBikeSelection);
}

void MainMenuHandler::GoToWeaponSelection() {
  Store::setInt("IS_DIRECT", 1);
  AdsUtility::showAd(false);
  frontend::click();
  SceneManager::loadScene(kWeaponSelection);
}

void MainMenuHandler::GoToFiringRange() {
  frontend::click();
  SceneManager::loadScene(kFiringRange);
}

void MainMenuHandler::OpenSettings() {
  frontend::click();
  settingsDialog->setActive(true);
}

void MainMenuHandler::ButtonSound() { frontend::click(); }

void MainMenuHandler::NotEnoughCoinsDialog() {
  frontend::click();
  notEnoughCoinsDialog->setActive(true);
}

void MainMenuHandler::CloseCoinsDialog() {
  frontend::click();
  notEnoughCoinsDialog->setActive(false);
}

void MainMenuHandler::WatchRewardedVideoForCoins() {
  frontend::click();
  // Registers this menu as the listener; the coins are paid in RewardedVideoComplete(), not here.
  AdsUtility::showRewardedVideo(this);
}

void MainMenuHandler::openPrivacyPolicy() {
  frontend::click();
  frontend::openPage(frontend::pages::kPrivacyKey);
}

// Opens the page under kPrivacy2Key and logs a privacy click; unlike the other page buttons it
// plays no click sound.
void MainMenuHandler::OnShowLeaderBoard() {
  CustomAnalytics::logDesignEvent("User_MainMenu_PrivacyBtnClick");
  frontend::openPage(frontend::pages::kPrivacy2Key);
}

void MainMenuHandler::MoreFunBtn() {
  frontend::click();
  CustomAnalytics::logDesignEvent("User_MainMenu_MoreFunBtnClick");
  frontend::openPage(frontend::pages::kMoreGamesKey);
}

void MainMenuHandler::Exit() {
  frontend::click();
  CustomAnalytics::logDesignEvent("User_MainMenu_ExitBtnClick");
  platform::App::quit();
}

void MainMenuHandler::RewardedVideoComplete() {
  GameData::Coins(GameData::Coins() + 100);
  notEnoughCoinsDialog->setActive(false);
}

void MainMenuHandler::AddCoins(int coins) { startRoutine(CoinCountUp(coins)); }

// Counts the balance up by `coins`. From 500 with 100 to add, the tween waits one second and then
// runs from 500 to 600 within the next, writing each step to GameData and the label.
platform::Routine MainMenuHandler::CoinCountUp(int coins) {
  co_await platform::nextFrame();
  // Read after the one-frame wait, so a balance changed during that wait is the one counted from.
  const int v = GameData::Coins();
  // The delay matches the tween's and both run on real time, so sound and numbers start together
  // even when the time scale is 0.
  startRoutine(CoinSounds(1.0f));
  // The tween and its step callback share the value being counted.
  auto counted = std::make_shared<int>(v);
  // The callbacks hold this reference and the shared value instead of the handler itself; the
  // label is tested at each step because it may be gone before the tween ends.
  platform::Ref<platform::ui::Text> text = txtCoins;
  platform::tween::integer(v, v + coins, 1.0f, [counted](int value) { *counted = value; })
      .setDelay(1.0f)
      .setUpdateRealTime(true)
      .onUpdate([counted, text] {
        GameData::Coins(*counted);
        if (text) text->setText(std::to_string(*counted));
      });
}

platform::Routine CoinSounds(float delay) {
  co_await platform::realSeconds(delay);
  // Summed in single precision, as the counter always was: the fifth sum stays below 0.6.
  float t = 0;
  // The limit is tested after each sound and wait: the sum is just under 0.6 after the fifth, so a
  // sixth plays and takes it to about 0.72. The manager is looked up anew each time because it can
  // change during a wait; without one the sound is skipped but the timing stays.
  do {
    t += 0.12f;
    if (SoundManager* s = SoundManager::Instance()) s->playCoinsIncrementSoundLevelComplete();
    co_await platform::realSeconds(0.12);
  } while (t < 0.6f);
}

void MainMenuHandler::describe(platform::Describe<MainMenuHandler>& d) {
  d.field("txtCoins", &MainMenuHandler::txtCoins)
      .field("remainingTimeText", &MainMenuHandler::remainingTimeText)
      .field("settingsDialog", &MainMenuHandler::settingsDialog)
      .field("notEnoughCoinsDialog", &MainMenuHandler::notEnoughCoinsDialog)
      .method("PlayBtn", &MainMenuHandler::PlayBtn)
      .method("GoToBikeSelection", &MainMenuHandler::GoToBikeSelection)
      .method("GoToWeaponSelection", &MainMenuHandler::GoToWeaponSelection)
      .method("GoToFiringRange", &MainMenuHandler::GoToFiringRange)
      .method("OpenSettings", &MainMenuHandler::OpenSettings)
      .method("ButtonSound", &MainMenuHandler::ButtonSound)
      .method("NotEnoughCoinsDialog", &MainMenuHandler::NotEnoughCoinsDialog)
      .method("CloseCoinsDialog", &MainMenuHandler::CloseCoinsDialog)
      .method("WatchRewardedVideoForCoins", &MainMenuHandler::WatchRewardedVideoForCoins)
      .method("openPrivacyPolicy", &MainMenuHandler::openPrivacyPolicy)
      .method("OnShowLeaderBoard", &MainMenuHandler::OnShowLeaderBoard)
      .method("MoreFunBtn", &MainMenuHandler::MoreFunBtn)
      .method("Exit", &MainMenuHandler::Exit)
      .method("RewardedVideoComplete", &MainMenuHandler::RewardedVideoComplete)
      .method("AddCoins", &MainMenuHandler::AddCoins);
}

}  // namespace game
