// Counting what happens in a level and deciding, once, how it ends: the failed panel, or the
// win cut-scene, the next level unlocked and 500 coins counted onto the complete panel.
#include <cmath>

#include "fmt/format.h"
#include "game/frontend/settings/sound_manager.h"
#include "game/mission/level_manager.h"
#include "game/objectives/bomb_diffuse.h"
#include "game/objectives/item_picked.h"
#include "game/objectives/prisoner_catch_script.h"
#include "game/services/ads_utility.h"
#include "game/services/custom_analytics.h"
#include "game/state/chapter_script.h"
#include "game/state/game_data.h"
#include "game/state/game_manager.h"
#include "game/state/level_data.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace game {

namespace {
// An empty reference is skipped, so callers can pass scene objects that were left unassigned.
void show(const platform::Ref<platform::GameObject>& o, bool on) {
  if (o) o->setActive(on);
}

void setText(const platform::Ref<platform::ui::Text>& t, std::string s) {
  if (t) t->setText(std::move(s));
}
}  // namespace

// The count goes up first because both calls read it. FreeModeAdManager is started on every kill
// and ends at once unless the new total is a multiple of 15 from 15 to 630.
void LevelManager::EnemyKilled() {
  killed += 1;
  startRoutine(FreeModeAdManager());
  UpdateKillCount();
}

// With 3 kills and a target of 10 the label reads "3 / 10"; with unlimited kills, or no level,
// just "3".
void LevelManager::UpdateKillCount() {
  LevelData* lvl = level();
  std::string text = std::to_string(killed);
  if (lvl && !lvl->isUnlimitedKills) text += " / " + std::to_string(lvl->kills);
  setText(enemyCount, std::move(text));
}

// Shares the enemyCount label with UpdateKillCount, so the later call decides what it shows. The
// casualty count is read here, not raised.
void LevelManager::CivilianKilled() { setText(enemyCount, std::to_string(civilainCasualityCount)); }

// start schedules this by name with an interval of 1, so each call takes one second off LevelTime
// and a rename has to change that string too.
void LevelManager::GameTimer() {
  std::string& status = GameManager::Instance().GameStatus;
  if (LevelTime >= 0 && status != "Loose" && Objectives >= 1) LevelTime -= 1;
  showTimer();
  if (LevelTime > 0 && LevelTime <= 15) {
    show(SFX_Elements.CoundDownSFX, true);
  } else if (LevelTime == 0 && status != "Loose" && Objectives >= 1) {
    // status refers to GameManager's own string, and it has to be set before the check: while
    // objectives remain, OnLevelCheck returns unless it reads "Loose" or "Parked".
    status = "Loose";
    show(SFX_Elements.CoundDownSFX, false);
    OnLevelCheck(false);
  }
}

void LevelManager::showTimer() {
  if (!timerText) return;
  // Part seconds round up and negative times clamp to zero: 74.2 gives 75 and "1:15", -1 gives
  // "0:00".
  const int left = std::max(0, static_cast<int>(std::ceil(LevelTime)));
  timerText->setText(fmt::format("{}:{:02}", left / 60, left % 60));
}

// Picks the sound and the win text only; both branches start the same routine, which reads
// GameStatus itself to choose the ending. In a level with unlimited kills a call gets through only
// when isFPSDeath is true.
void LevelManager::OnLevelCheck(bool isFPSDeath) {
  LevelData* lvl = level();
  if (!isFPSDeath && lvl && lvl->isUnlimitedKills) return;
  const std::string& status = GameManager::Instance().GameStatus;
  if (Objectives > 0) {
    if (status != "Loose" && status != "Parked") return;
    show(SFX_Elements.Background_SFX, false);
    if (SFX_Elements.FXAudioSource && SFX_Elements.LevelFailedSFX)
      SFX_Elements.FXAudioSource->playOneShot(SFX_Elements.LevelFailedSFX);
    startRoutine(OnLevelStatus());
  } else {
    show(SFX_Elements.Background_SFX, true);
    if (win >= 0 && win < static_cast<int>(wintext.size())) show(wintext[static_cast<std::size_t>(win)], true);
    startRoutine(OnLevelStatus());
  }
}

// Goes past OnLevelCheck, so neither the objective count nor the unlimited-kills exemption
// applies. The status must be set by the time the routine reads it.
void LevelManager::LevelFail() {
  GameManager::Instance().GameStatus = "Loose";
  startRoutine(OnLevelStatus());
}

void LevelManager::hideChapterLevels() {
  if (chapterIndex < 0 || chapterIndex >= static_cast<int>(chapters.size())) return;
  ChapterScript* chapter = chapters[static_cast<std::size_t>(chapterIndex)].get();
  if (!chapter) return;
  const std::size_t n = std::min(chapter->levelArray.size(), Levels.size());
  for (std::size_t i = 0; i < n; ++i) show(chapter->levelArray[i], false);
}

platform::Routine LevelManager::OnLevelStatus() {
  if (iscomplete) co_return;
  if (SoundManager* sm = SoundManager::Instance())
    if (auto* src = sm->ownAudioSource()) src->mute = true;
  // Set before the first wait, so a second start during these two seconds ends at the check above.
  // GameStatus is read after the wait, so a change made meanwhile still counts.
  iscomplete = true;
  co_await platform::seconds(2);

  cancelInvoke();
  show(SFX_Elements.CoundDownSFX, false);
  // chapterIndex counts from zero and CurrentLevel from one: index 0 with level 3 gives "1_3", the
  // same form as the start event.
  const std::string suffix = std::to_string(chapterIndex + 1) + "_" + std::to_string(GameManager::Instance().CurrentLevel);
  if (GameManager::Instance().GameStatus == "Loose") {
    show(Game_Elements.LevelFailed, true);
    AdsUtility::hideBanner();
    AdsUtility::showBigBanner(BigBannerPosition::Right, false);
    hideChapterLevels();
    CustomAnalytics::logDesignEvent("User_Failed_" + suffix);
    AdsUtility::showAd(false);
    showNativeAd();
    co_await platform::realSeconds(2);
    // A lost level ends here, before any unlock or coins.
    co_return;
  }

  for (const auto& c : gameplaycanvas) show(c, false);
  show(map, false);
  if (win >= 0 && win < static_cast<int>(wintext.size())) show(wintext[static_cast<std::size_t>(win)], false);
  show(levelcompletecutscene, true);
  // The cut-scene runs 1 + 1.5 + 2.8 = 5.3 real seconds, with one sound at 1 second and the other
  // at 2.5.
  co_await platform::realSeconds(1);
  if (levelcompletecutscenesfx1) levelcompletecutscenesfx1->play();
  co_await platform::realSeconds(1.5);
  if (levelcompletecutscenesfx) levelcompletecutscenesfx->play();
  co_await platform::realSeconds(2.8);
  show(levelcompletecutscene, false);
  show(SFX_Elements.Background_SFX, false);
  if (levelcompsound) levelcompsound->play();
  UpdateLevel();
  // The panel opens on the total before the reward, and the animation then counts up from that
  // number.
  setText(completeCoinsText, std::to_string(GameData::Coins()));
  AddCoins(500);
  AdsUtility::hideBanner();
  AdsUtility::showBigBanner(BigBannerPosition::Right, false);
  show(Game_Elements.LevelComplete, true);
  showNativeAd();
  hideChapterLevels();
  CustomAnalytics::logDesignEvent("User_Completed_" + suffix);
  AdsUtility::showAd(false);
  co_await platform::realSeconds(2.5);
}

// Progress moves only when the level just won is the newest one unlocked. In a chapter of 10 with
// 4 unlocked, winning level 4 unlocks 5 and replaying 2 changes nothing; winning 10 with 10
// unlocked calls UnlockChapter.
void LevelManager::UpdateLevel() {
  const int a = GameData::GetUnlockedLevels(chapterIndex);
  if (a != Current) return;
  if (a < static_cast<int>(Levels.size())) {
    platform::Store::setInt("LEVEL_CARD_ANIMATION", 1);
    GameData::UnlockLevel(chapterIndex, a + 1);
  } else {
    GameData::UnlockChapter(chapterIndex);
  }
}

void LevelManager::AddCoins(int coins) { startRoutine(CoinsAnimator(coins)); }

platform::Routine LevelManager::CoinsAnimator(int coinsAmount) {
  co_await platform::nextFrame();
  const int start = GameData::Coins();
  // Stored before the count is shown: leaving the scene mid-count loses nothing.
  GameData::Coins(start + coinsAmount);
  // Uses the same half-second delay as the tween below, so the ticks start together with the
  // count.
  startRoutine(DelayedSoundFX(0.5f));
  platform::Ref<platform::ui::Text> text = completeCoinsText;
  platform::tween::integer(start, start + coinsAmount, 1, [text](int value) {
    if (text) text->setText(std::to_string(value));
  })
      .setDelay(0.5f)
      .setUpdateRealTime(true);
}

platform::Routine LevelManager::DelayedSoundFX(float delay) {
  co_await platform::realSeconds(delay);
  // Single precision on purpose: the fifth sum falls just short of 0.6, so six ticks sound.
  float t = 0;
  // The ticks fall about 0, 0.12, 0.24, 0.36, 0.48 and 0.6 seconds after the delay, inside the
  // one-second count.
  do {
    t += 0.12f;
    if (SoundManager* sm = SoundManager::Instance()) sm->playCoinsIncrementSoundLevelComplete();
    co_await platform::realSeconds(0.12);
  } while (t < 0.6f);
}

void LevelManager::UpdateCoins() {
  if (!coinsCount || coinsCount->transform().childCount() < 2) return;
  // The second child is the coin that flies; it is reused for each pickup and hidden again on
  // landing.
  platform::GameObject& coin = coinsCount->transform().child(1)->gameObject();
  coin.setActive(true);
  coin.transform().setLocalScale(platform::vec3(1));
  auto* rect = coin.getComponent<platform::ui::RectTransform>();
  if (!rect) return;
  rect->setAnchoredPosition(platform::vec2(-200, -400));
  platform::Ref<platform::GameObject> flying = &coin;
  platform::Ref<platform::GameObject> counter = coinsCount;
  platform::Ref<LevelManager> self = this;
  platform::tween::anchorPos(*rect, platform::vec2(0, 0), 1).onComplete([self, flying, counter] {
    // The 20 coins are paid on landing, from the total at that moment, and before the check on
    // self, so they do not depend on the manager still existing. The label shows collectedCoins,
    // not the stored total.
    GameData::Coins(GameData::Coins() + 20);
    if (self) {
      self->collectedCoins += 20;
      if (counter)
        if (auto* t = counter->getComponentInChildren<platform::ui::Text>(true)) t->setText(std::to_string(self->collectedCoins));
    }
    if (flying) flying->setActive(false);
  });
}

void LevelManager::ItemButtonOkClicked() {
  if (ItemPicked::instance) ItemPicked::instance->OkButtonClicked();
  platform::Time::setTimeScale(1);
}

void LevelManager::DiffuseBomb() {
  if (BombDiffuse::instance) BombDiffuse::instance->BombDiffusedButtonClicked();
}

void LevelManager::CatchPrisoner() {
  if (DS) DS->play();
  if (PrisonerCatchScript::instance) PrisonerCatchScript::instance->AttackButtonDown();
}

}  // namespace game
