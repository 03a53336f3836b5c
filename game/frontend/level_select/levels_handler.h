#pragma once
// The chapter list and the level cards: enables the cards of playable levels, marks completed
// ones, animates the card of the level just completed, unlocks one more level for a rewarded
// video and routes a chosen level to the screen its chapter needs.
#include <memory>
#include <vector>

#include "game/services/rewarded_video_listenrer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"

namespace game {

class LevelsHandler : public platform::Behaviour, public RewardedVideoListenrer {
 public:
  platform::Ref<platform::ui::ScrollRect> scrollrect;
  platform::Ref<platform::GameObject> Load_Screen;
  platform::Ref<platform::GameObject> modeSelectionScreen;
  platform::Ref<platform::GameObject> levelSelectionScreen;
  platform::Ref<platform::ui::Slider> loadingSlider;
  std::vector<platform::Ref<platform::ui::Button>> LevelButtons;
  std::vector<platform::Ref<platform::GameObject>> unlockLevels;
  platform::Ref<platform::AudioSource> fireSound;
  std::vector<platform::Ref<platform::GameObject>> modes;

  void SelectChapter(int index);
  void BackToModeSelection();
  void PlayLevel(int level);
  void UnlockNextLevelClicked();
  void RewardedVideoComplete() override;
  void BackBtn();
  void LevelStatus();

  // The scene a level of chapter `chapter` continues to, or -1 when that level is not routed;
  // sets the run state's bike and car as the route requires.
  static int RouteFor(int chapter, int level);

  void onEnable() override;
  void update() override;

  static void describe(platform::Describe<LevelsHandler>& d);

 private:
  void CardAnimation(platform::ui::Button& card);
  platform::Routine NativeSizeNextFrame();
  platform::Routine LevelStart(int sceneIndex);

  // Per entry of unlockLevels: hidden by a refresh (open modes or every level playable) and
  // due back on the next refresh of a chapter with levels left to unlock.
  std::vector<bool> offersHidden_;
  // The gameplay scene's load while the loading screen shows it.
  std::shared_ptr<platform::AsyncOperation> loading_;
};

}  // namespace game
