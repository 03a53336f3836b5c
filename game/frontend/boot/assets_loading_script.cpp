/*
 * Waits half a second, then fills a bar in small repeated steps and loads the main menu scene when
 * it is full.
 */
#include "game/frontend/boot/assets_loading_script.h"

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"

namespace game {

namespace {
constexpr int kMainMenu = 1;
}

void AssetsLoadingScript::start() { StartDisclaimer(); }

void AssetsLoadingScript::StartDisclaimer() { startRoutine(Disclaimer()); }

platform::Routine AssetsLoadingScript::Disclaimer() {
  co_await platform::seconds(0.5);
  // Not cancelled: the scene load that a full bar starts ends it.
  invokeRepeating("FillLoadingBar", 0.01f, 0.01f);
}

void AssetsLoadingScript::FillLoadingBar() {
  // From an empty bar this takes 223 steps (222 × 0.0045 is 0.999, just short of full), or about
  // 2.2 s at one step every 0.01 s.
  FillBar->setFillAmount(FillBar->fillAmount() + 0.0045f);
  if (FillBar->fillAmount() >= 1.0f) platform::SceneManager::loadScene(kMainMenu);
}

void AssetsLoadingScript::describe(platform::Describe<AssetsLoadingScript>& d) {
  d.field("FillBar", &AssetsLoadingScript::FillBar)
      .method("StartDisclaimer", &AssetsLoadingScript::StartDisclaimer)
      .method("FillLoadingBar", &AssetsLoadingScript::FillLoadingBar);
}

}  // namespace game
