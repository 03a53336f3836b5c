#include "game/frontend/level_select/levels_handler.h"

#include <algorithm>
#include <optional>

#include "game/frontend/front_end.h"
#include "game/frontend/level_select/level_catalogue.h"
#include "game/services/ads_utility.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"

namespace game {

using platform::Store;

namespace {
constexpr int kMainMenu = 1;
// The scene that holds every chapter and level.
constexpr int kGameplay = 6;
constexpr int kOpenModesChapter = 3;
constexpr int kMaxUnlockOffers = 10;

platform::ui::Image* cardImage(platform::ui::Button& card) { return card.getComponent<platform::ui::Image>(); }
platform::GameObject* cardChild(platform::ui::Button& card, int i) {
  return card.transform().childCount() > i ? &card.transform().child(i)->gameObject() : nullptr;
}

// The scroll view's content made as wide as the cards it shows (with the margin the first card
// keeps on its left at the far end too), so the view neither scrolls into empty space past the
// last level nor leaves a card it can no longer drag back; content that fits rests at its start.
void fitContent(platform::ui::ScrollRect& scroll, const std::vector<platform::Ref<platform::ui::Button>>& cards) {
  platform::ui::RectTransform* content = scroll.content.get();
  if (!content || cards.empty()) return;
  float left = 1e9f, right = -1e9f;
  for (const auto& card : cards) {
    auto* rt = card ? card->getComponent<platform::ui::RectTransform>() : nullptr;
    if (!rt) continue;
    const float w = rt->sizeDelta.x * rt->transform().localScale().x;
    left = std::min(left, rt->anchoredPosition.x - w * rt->pivot.x);
    right = std::max(right, rt->anchoredPosition.x + w * (1 - rt->pivot.x));
  }
  if (right < left) return;
  content->sizeDelta.x = right + std::max(0.0f, left);
  content->updateLayout();
  auto* view = scroll.viewport ? scroll.viewport.get() : scroll.getComponent<platform::ui::RectTransform>();
  if (view && content->rect().width() <= view->rect().width()) {
    content->anchoredPosition.x = 0;
    content->updateLayout();
  }
}
}  // namespace

void LevelsHandler::onEnable() {
  platform::Time::setTimeScale(1);
  frontend::unmuteSoundManagerSource();
  if (Store::getInt("BackFromGP") == 1) Store::setInt("BackFromGP", 0);
}

void LevelsHandler::update() {
  // The system back key (Android's back button; Escape on a keyboard) returns to the main menu.
  if (platform::Input::getKeyDown("escape")) platform::SceneManager::loadScene(kMainMenu);
}

void LevelsHandler::SelectChapter(int index) {
  frontend::click();
  GameManager::currentChapter = index;
  AdsUtility::showAd(false);
  for (std::size_t i = 0; i < modes.size(); ++i)
    if (modes[i]) modes[i]->setActive(static_cast<int>(i) == index);
  LevelStatus();
  modeSelectionScreen->setActive(false);
  levelSelectionScreen->setActive(true);
}

void LevelsHandler::BackToModeSelection() {
  modeSelectionScreen->setActive(true);
  levelSelectionScreen->setActive(false);
}

void LevelsHandler::LevelStatus() {
  const int c = GameManager::currentChapter;
  const int a = GameData::GetUnlockedLevels(c);
  if (c < 0 || c >= static_cast<int>(modes.size()) || !modes[static_cast<std::size_t>(c)]) {
    platform::log::errorf("{}: LevelsHandler has no chapter panel for chapter {}", gameObject().path(), c);
    return;
  }
  auto* scroll = modes[static_cast<std::size_t>(c)]->getComponentInChildren<platform::ui::ScrollRect>(true);
  scrollrect = scroll;
  LevelButtons.clear();
  // The cards are the children of the scroll view's content (first child of its first child).
  if (scroll && scroll->transform().childCount() > 0 && scroll->transform().child(0)->childCount() > 0) {
    platform::Transform* content = scroll->transform().child(0)->child(0);
    for (platform::Transform* card : content->children())
      if (auto* b = card->gameObject().getComponent<platform::ui::Button>()) LevelButtons.push_back(b);
  }
  // A card only for a level the chapter has: the rest leave the screen (a tap on one loaded a
  // level that is not there).
  if (std::optional<int> levels = LevelCatalogue::levelCount(c)) {
    const std::size_t keep = static_cast<std::size_t>(std::max(0, *levels));
    if (keep > LevelButtons.size())
      platform::log::warnf("{}: chapter {} has {} levels and only {} cards", gameObject().path(), c, keep, LevelButtons.size());
    for (std::size_t i = keep; i < LevelButtons.size(); ++i)
      if (LevelButtons[i]) LevelButtons[i]->gameObject().setActive(false);
    if (keep < LevelButtons.size()) LevelButtons.resize(keep);
    if (scroll) fitContent(*scroll, LevelButtons);
  }

  if (c != kOpenModesChapter) {
    const int N = static_cast<int>(LevelButtons.size());
    if (scroll && N > 0) {
      float position = static_cast<float>(a) / static_cast<float>(N) - 0.1f;
      scroll->setHorizontalNormalizedPosition(position <= 0 ? 0.0f : position);
    }
    for (int i = 0; i < N; ++i) {
      platform::ui::Button* card = LevelButtons[static_cast<std::size_t>(i)].get();
      if (!card) continue;
      if (i < a) {
        card->setInteractable(true);
        // The newest playable level's marker; a card past the end of the list has none to show.
        if (a - 1 < N)
          if (auto* newest = LevelButtons[static_cast<std::size_t>(a - 1)].get())
            if (auto* marker = cardChild(*newest, 1)) marker->setActive(true);
        if (i + 2 == a && Store::getInt("LEVEL_CARD_ANIMATION") == 1) {
          Store::setInt("LEVEL_CARD_ANIMATION", 0);
          CardAnimation(*card);
        }
      } else {
        card->setInteractable(false);
      }
      if (auto* image = cardImage(*card)) image->setNativeSize();
      if (auto* mark = cardChild(*card, 0)) mark->setActive(a >= i + 2);
    }
    startRoutine(NativeSizeNextFrame());
  }
  // The offers leave the open modes and a chapter with every level playable. They come back for
  // a chapter that still has levels to unlock: otherwise one visit to either would take them
  // away from every chapter until the scene loads again. Only offers this refresh hid return.
  const bool hideOffers = c == kOpenModesChapter || a >= kMaxUnlockOffers;
  offersHidden_.resize(unlockLevels.size(), false);
  for (std::size_t i = 0; i < unlockLevels.size(); ++i) {
    platform::GameObject* offer = unlockLevels[i].get();
    if (!offer) continue;
    if (hideOffers) {
      if (offer->activeSelf()) offersHidden_[i] = true;
      offer->setActive(false);
    } else if (offersHidden_[i]) {
      offer->setActive(true);
      offersHidden_[i] = false;
    }
  }
}

void LevelsHandler::CardAnimation(platform::ui::Button& card) {
  platform::GameObject* marks = cardChild(card, 0);
  if (!marks) return;
  for (platform::Transform* m : marks->transform().children()) m->setLocalScale(platform::vec3(0));
  int k = 0;
  platform::Ref<platform::AudioSource> sound = fireSound;
  for (platform::Transform* m : marks->transform().children()) {
    platform::tween::scale(*m, platform::vec3(1), 0.25f)
        .setDelay(0.75f + 0.25f * static_cast<float>(k++))
        .setUpdateRealTime(true)
        .onComplete([sound] {
          if (sound) sound->play();
        });
  }
}

platform::Routine LevelsHandler::NativeSizeNextFrame() {
  co_await platform::nextFrame();
  for (auto& card : LevelButtons)
    if (card)
      if (auto* image = cardImage(*card)) image->setNativeSize();
}

int LevelsHandler::RouteFor(int chapter, int level) {
  GameManager& gm = frontend::runState();
  switch (chapter) {
    case 0: return 3;
    case 1: gm.CurrentBike = 1; return 4;
    case 2: gm.CurrentBike = 1; gm.CurrentCar = 1; return 5;
    case 3:
      if (level == 1) return 3;
      if (level == 2) { gm.CurrentBike = 1; return 4; }
      return -1;
    case 4: gm.CurrentBike = 1; return 6;
    case 5:
    case 6: gm.CurrentBike = 1; return 3;
    default: return -1;
  }
}

void LevelsHandler::PlayLevel(int level) {
  frontend::click();
  frontend::runState().CurrentLevel = level;
  int scene = RouteFor(GameManager::currentChapter, level);
  if (scene >= 0) startRoutine(LevelStart(scene));
}

platform::Routine LevelsHandler::LevelStart(int sceneIndex) {
  // Into a level the bar shows how much of the gameplay scene is built; the small selection
  // screens load at once behind the usual three-second fill.
  const bool intoLevel = sceneIndex == kGameplay;
  if (loadingSlider) {
    if (intoLevel) loadingSlider->setValue(0);
    else platform::tween::sliderValue(*loadingSlider, 1.0f, 3.0f);
  }
  Load_Screen->setActive(true);
  co_await platform::realSeconds(0);
  AdsUtility::showAd(false);
  co_await platform::nextFrame();
  if (!intoLevel) {
    platform::SceneManager::loadScene(sceneIndex);
    co_return;
  }
  loading_ = platform::SceneManager::loadSceneAsync(sceneIndex);
  // Until the new scene replaces this one (and this routine with it).
  while (loading_ && !loading_->isDone) {
    if (loadingSlider) loadingSlider->setValue(loading_->progress);
    co_await platform::nextFrame();
  }
}

void LevelsHandler::UnlockNextLevelClicked() { AdsUtility::showRewardedVideo(this); }

void LevelsHandler::RewardedVideoComplete() {
  const int c = GameManager::currentChapter;
  GameData::UnlockLevel(c, GameData::GetUnlockedLevels(c) + 1);
  LevelStatus();
}

void LevelsHandler::BackBtn() {
  frontend::click();
  platform::SceneManager::loadScene(platform::SceneManager::activeSceneIndex() - 1);
}

void LevelsHandler::describe(platform::Describe<LevelsHandler>& d) {
  d.field("scrollrect", &LevelsHandler::scrollrect)
      .field("Load_Screen", &LevelsHandler::Load_Screen)
      .field("modeSelectionScreen", &LevelsHandler::modeSelectionScreen)
      .field("levelSelectionScreen", &LevelsHandler::levelSelectionScreen)
      .field("loadingSlider", &LevelsHandler::loadingSlider)
      .field("LevelButtons", &LevelsHandler::LevelButtons)
      .field("unlockLevels", &LevelsHandler::unlockLevels)
      .field("fireSound", &LevelsHandler::fireSound)
      .field("modes", &LevelsHandler::modes)
      .method("SelectChapter", &LevelsHandler::SelectChapter)
      .method("BackToModeSelection", &LevelsHandler::BackToModeSelection)
      .method("PlayLevel", &LevelsHandler::PlayLevel)
      .method("UnlockNextLevelClicked", &LevelsHandler::UnlockNextLevelClicked)
      .method("RewardedVideoComplete", &LevelsHandler::RewardedVideoComplete)
      .method("BackBtn", &LevelsHandler::BackBtn)
      .method("LevelStatus", &LevelsHandler::LevelStatus);
}

}  // namespace game
