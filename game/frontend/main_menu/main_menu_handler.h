#pragma once
// The hub: coin balance, settings, the routes to the level, bike and weapon screens, coins for a
// rewarded video, outside pages, quitting, and the coin count-up the daily bonus uses.
#include <vector>

#include "game/services/rewarded_video_listenrer.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

namespace game {

class MainMenuHandler : public platform::Behaviour, public RewardedVideoListenrer {
 public:
  static platform::Ref<MainMenuHandler> instance;

  platform::Ref<platform::ui::Text> txtCoins;
  std::vector<platform::Ref<platform::ui::Text>> remainingTimeText;
  platform::Ref<platform::GameObject> settingsDialog;
  platform::Ref<platform::GameObject> notEnoughCoinsDialog;

  void PlayBtn();
  void GoToBikeSelection();
  void GoToWeaponSelection();
  // The firing range, where the standalone officer tries every weapon kind.
  void GoToFiringRange();
  void OpenSettings();
  void ButtonSound();
  void NotEnoughCoinsDialog();
  void CloseCoinsDialog();
  void WatchRewardedVideoForCoins();
  void openPrivacyPolicy();
  void OnShowLeaderBoard();
  void MoreFunBtn();
  void Exit();

  void RewardedVideoComplete() override;
  void AddCoins(int coins);

  void onEnable() override;
  void start() override;
  void update() override;

  static void describe(platform::Describe<MainMenuHandler>& d);

 private:
  platform::Routine CoinCountUp(int coins);
};

// Six coin sounds 0.12 s apart, the first `delay` seconds (real time) after the call; the
// selection screens' count-up uses it too.
platform::Routine CoinSounds(float delay);

}  // namespace game
