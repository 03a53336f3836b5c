/*
 * Takes the main menu's seven daily bonuses through a fresh install, claims, relaunches and a
 * clock moved back. Two kinds of time are at work: seconds() and frames() play the game on, while
 * WallClock::advance jumps the date from which TimeManagement measures whole days since the stored
 * last claim. That measurement, the stored bonus number and the "don't show again" value decide
 * what DailyBonus offers about a second after the menu starts. The tests claim by calling
 * GiveBonus with a zero-based index, then relaunch to have the days measured for a new offer.
 */
#include <chrono>

#include "front_end_fixture.h"
#include "game/frontend/daily_bonus/daily_bonus.h"
#include "game/frontend/daily_bonus/time_management.h"
#include "game/frontend/main_menu/main_menu_handler.h"
#include "game/frontend/settings/sound_manager.h"
#include "platform/audio/audio_source.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/store/stored_date_time.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace game::testing {
namespace {

using namespace std::chrono_literals;
using platform::Store;

// Seven days: coins on days 1-5 and 7, the unlock on day 6.
std::string menuScene() {
  // The dialog is hidden and its buttons are disabled to begin with, so an open dialog or an
  // enabled button is the bonus script's doing. remainingTimeText has six entries for seven
  // bonuses, because the first one has no countdown.
  std::string s = R"(
objects:
  - name: TimeKeeper
    components: [{type: TimeManagement}]
  - name: Menu
    id: menu
    components:
      - {type: MainMenuHandler, txtCoins: "@coins:Text", settingsDialog: "@unlocked", notEnoughCoinsDialog: "@unlocked",
         remainingTimeText: ["@t1:Text", "@t2:Text", "@t3:Text", "@t4:Text", "@t5:Text", "@t6:Text"]}
      - type: DailyBonus
        dailyBonusUIObject: "@dialog"
        crossButton: "@cross"
        remainingDaysText: ["@days:Text"]
        unlockedDialog: ["@unlocked"]
        dailyBonuses:
          - {bonusType: Coins, integer: 100, bonusButton: "@b0:Button"}
          - {bonusType: Coins, integer: 150, bonusButton: "@b1:Button"}
          - {bonusType: Coins, integer: 200, bonusButton: "@b2:Button"}
          - {bonusType: Coins, integer: 250, bonusButton: "@b3:Button"}
          - {bonusType: Coins, integer: 300, bonusButton: "@b4:Button"}
          - {bonusType: WeaponUnlock, bonusButton: "@b5:Button"}
          - {bonusType: Coins, integer: 500, bonusButton: "@b6:Button"}
  - {name: Coins, id: coins, components: [{type: Text}]}
  - {name: Unlocked, id: unlocked, active: false}
  - name: Dialog
    id: dialog
    active: false
    children:
      - {name: Cross, id: cross, active: false}
      - {name: Days, id: days, components: [{type: Text}]}
      - {name: B0, id: b0, components: [{type: Button, interactable: false}]}
)";
  // These lines carry on the Dialog's list of children, so their indentation must match B0's
  // above. Each button from B1 on gets a hidden Countdown whose text is t1 to t6.
  for (int i = 1; i <= 6; ++i) {
    std::string n = std::to_string(i);
    s += "      - {name: B" + n + ", id: b" + n + ", components: [{type: Button, interactable: false}], children: [{name: Countdown, active: false, children: [{name: T, id: t" + n + ", components: [{type: Text}]}]}]}\n";
  }
  return s;
}

class DailyBonusTest : public FrontEndTest {
 protected:
  // The sound manager's text is more entries for the same "objects" list, so it can simply be
  // appended. The empty second scene gives a test somewhere to go when it leaves the menu.
  void openMenu(bool withSoundManager = false) {
    platform::SceneManager::setBuildList(
        {sceneOf("menu", menuScene() + (withSoundManager ? kSoundManagerYaml : "")), sceneOf("other", "objects: []")});
    platform::SceneManager::loadSceneImmediately(0);
  }
  // A relaunch `later` on the wall clock, straight into the menu.
  void relaunchAfter(std::chrono::seconds later) {
    // The clock moves while no game is running, so the jump is first seen by the new run's
    // measurement.
    stop();
    platform::WallClock::advance(later);
    boot();
    openMenu();
  }
  DailyBonus& bonus() { return *find<DailyBonus>(); }
  bool dialogOpen() { return object("/Dialog")->activeSelf(); }
  // One digit per bonus, the first day's on the left: "0100000" means that only the bonus with
  // index 1 can be claimed.
  std::string interactable() {
    std::string s;
    for (auto& b : bonus().dailyBonuses) s += b.bonusButton->interactable() ? '1' : '0';
    return s;
  }
  // Starts at B1, so the digits are shifted by one against interactable(): "100000" is the
  // countdown on the bonus with index 1.
  std::string countdownsShown() {
    std::string s;
    for (int i = 1; i <= 6; ++i) s += object("/Dialog/B" + std::to_string(i) + "/Countdown")->activeSelf() ? '1' : '0';
    return s;
  }
  std::string daysText() { return object("/Dialog/Days")->getComponent<platform::ui::Text>()->text(); }
  std::string timerText(int i) {
    return object("/Dialog/B" + std::to_string(i) + "/Countdown/T")->getComponent<platform::ui::Text>()->text();
  }
};

TEST_F(DailyBonusTest, AFreshInstallOffersTheFirstBonusOneSecondAfterTheMenuStarts) {
  openMenu();
  // The two waits stand on either side of the one-second delay, at 0.9 s and 1.1 s.
  seconds(0.9);
  EXPECT_FALSE(dialogOpen());
  seconds(0.2);
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(interactable(), "1000000");
  EXPECT_EQ(daysText(), "6");
  EXPECT_EQ(countdownsShown(), "000000");
}

TEST_F(DailyBonusTest, TheOfferedBonusPulsesOnGameTimeAfterAWhoosh) {
  openMenu(true);
  auto* whoosh = SoundManager::Instance()->whooshSource.get();
  seconds(1.0);
  EXPECT_EQ(whoosh->oneShotCount(), 0);
  frames(2);
  ASSERT_TRUE(dialogOpen());
  EXPECT_EQ(whoosh->oneShotCount(), 1);
  auto& b0 = bonus().dailyBonuses[0].bonusButton->transform();
  // Read up to two frames after the pulse may have begun, which the 0.01 tolerances below allow
  // for.
  const float start = b0.localScale().x;
  platform::Time::setTimeScale(0);
  seconds(0.5);
  EXPECT_FLOAT_EQ(b0.localScale().x, start) << "the pulse keeps to game time";
  platform::Time::setTimeScale(1);
  // The pulse takes a second each way: 1.1 times the size after one second, back after two, up
  // again after three.
  seconds(1.0);
  EXPECT_NEAR(b0.localScale().x, start * 1.1f, 0.01f);
  seconds(1.0);
  EXPECT_NEAR(b0.localScale().x, start, 0.01f) << "and back: a yoyo";
  seconds(1.0);
  EXPECT_NEAR(b0.localScale().x, start * 1.1f, 0.01f) << "for as long as it is on offer";
}

TEST_F(DailyBonusTest, ClaimingACoinBonusCountsTheCoinsUpAndStartsTheCountdownOnTheNextBonus) {
  GameData::Coins(40);
  openMenu();
  seconds(1.2);
  bonus().GiveBonus(0);
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(Constants::GetDailyBonusNumber(), 1);
  EXPECT_EQ(Constants::GetDailyBonusDontShowAgain(), 0);
  EXPECT_TRUE(Store::hasKey(Constants::DAILY_BONUS_LAST_TIME));
  // The wait ends short of the one-second delay; with the next one 2.2 s have passed, and 40 + 100
  // coins are in.
  seconds(0.9);
  EXPECT_EQ(GameData::Coins(), 40) << "the count-up waits a second";
  seconds(1.3);
  EXPECT_EQ(GameData::Coins(), 140);
  object("/Dialog")->setActive(true);  // the player opens the dialog to look
  EXPECT_EQ(countdownsShown(), "100000");
  EXPECT_TRUE(object("/Dialog/Cross")->activeSelf());
  EXPECT_EQ(interactable(), "0000000");
  EXPECT_EQ(daysText(), "6");
  // The seconds are left out of the comparison, since a little over two of them have run off the
  // 24 hours by now.
  EXPECT_EQ(timerText(1).substr(0, 6), "23:59:") << timerText(1);
}

TEST_F(DailyBonusTest, ARelaunchDecidesByWholeDaysSinceTheLastClaim) {
  // Whole days decide: 10 hours are 0 days and the wait goes on, 30 hours are 1 day and bonus 1 is
  // due, 50 hours are 2 days, so a day was missed and the index returns to 0.
  struct Case {
    const char* name;
    std::chrono::seconds later;
    bool offered;
    std::string buttons;
    int index;
  } cases[] = {
      {"10 hours: the countdown", 10h, false, "0000000", 1},
      {"30 hours: the next bonus", 30h, true, "0100000", 1},
      {"50 hours: the streak starts again", 50h, true, "1000000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store::deleteAll();
    restart();
    openMenu();
    seconds(1.2);
    bonus().GiveBonus(0);
    seconds(2.5);
    relaunchAfter(c.later);
    seconds(2.2);  // a reset offers the first bonus a second after it
    EXPECT_EQ(dialogOpen(), c.offered);
    EXPECT_EQ(interactable(), c.buttons);
    EXPECT_EQ(Constants::GetDailyBonusNumber(), c.index);
    if (!c.offered) {
      object("/Dialog")->setActive(true);
      EXPECT_EQ(countdownsShown(), "100000");
      // 24 hours less 10 would be 14:00:00, and the seconds played since the claim bring it just
      // below.
      EXPECT_EQ(timerText(1).substr(0, 3), "13:") << timerText(1);
    }
  }
}

TEST_F(DailyBonusTest, TheLastBonusFinishesTheStreakForGood) {
  Constants::SetDailyBonusNumber(6);
  Constants::SetDailyBonusDontShowAgain(0);
  // The clock goes back 30 hours, the claim is stored at that moment, and the relaunch below moves
  // the clock forward again, so one whole day lies between them.
  platform::WallClock::advance(-30h);
  GameData::Coins(0);
  // A claim thirty hours ago makes the seventh bonus due.
  Store::setString(Constants::DAILY_BONUS_LAST_TIME, platform::encodeStoredDateTime(platform::WallClock::now()));
  relaunchAfter(30h);
  seconds(1.2);
  ASSERT_TRUE(dialogOpen());
  EXPECT_EQ(interactable(), "0000001");
  EXPECT_EQ(daysText(), "0");
  bonus().GiveBonus(6);
  EXPECT_FALSE(Store::hasKey(Constants::DAILY_BONUS_LAST_TIME));
  EXPECT_EQ(Constants::GetDailyBonusNumber(), 6);
  // The jumps add up, as each relaunch starts from the clock the one before left. With the index
  // still at 6 and no claim time stored, none of them may bring an offer.
  for (auto later : {30h, 50h, 24h * 10}) {
    relaunchAfter(later);
    seconds(1.5);
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(interactable(), "0000000");
  }
}

TEST_F(DailyBonusTest, TheUnlockBonusGivesTheSecondItemsAndNoCoins) {
  GameData::Coins(10);
  openMenu();
  seconds(1.2);
  // Index 5 is the unlock bonus. It is claimed directly, without playing through the five days
  // before it.
  bonus().GiveBonus(5);
  // Longer than the coin count-up needs, so coins given by mistake would show by now.
  seconds(2.5);
  EXPECT_EQ(GameData::GetBikeStatus(1), 1);
  EXPECT_EQ(GameData::GetCarStatus(1), 1);
  EXPECT_EQ(GameData::GetWeaponStatus(1), 1);
  EXPECT_EQ(GameData::Coins(), 10);
  EXPECT_TRUE(object("/Unlocked")->activeSelf());
}

TEST_F(DailyBonusTest, AMenuOpenedAgainLaterInTheRunMeasuresAgainButOffersOnlyAfterARelaunch) {
  openMenu();
  seconds(1.2);
  bonus().GiveBonus(0);
  seconds(2.5);
  platform::WallClock::advance(30h);
  platform::SceneManager::loadSceneImmediately(1);
  platform::SceneManager::loadSceneImmediately(0);  // its time keeper is a duplicate
  frames(1);
  EXPECT_EQ(platform::findObjectsOfType<TimeManagement>(true).size(), 1u);
  // The value is 0 straight after a claim and turns 1 once a whole day has been measured.
  EXPECT_EQ(Constants::GetDailyBonusDontShowAgain(), 1) << "the duplicate measured a whole day";
  EXPECT_EQ(TimeManagement::instance->bonusTimeDifference.days(), 0) << "the kept keeper's measurement stands";
  seconds(1.5);
  EXPECT_FALSE(dialogOpen());
  EXPECT_EQ(interactable(), "0000000");
  // No time passes here. The new run's own keeper now measures the 30 hours, and the bonus is
  // offered.
  relaunchAfter(0s);
  seconds(1.2);
  EXPECT_TRUE(dialogOpen());
  EXPECT_EQ(interactable(), "0100000");
}

TEST_F(DailyBonusTest, AClockMovedBackOffersNothing) {
  openMenu();
  seconds(1.2);
  bonus().GiveBonus(0);
  relaunchAfter(-30h);
  seconds(1.5);
  EXPECT_FALSE(dialogOpen());
  // Days are cut towards zero: -30 hours are -1.25 days and give -1, where rounding down would
  // give -2.
  EXPECT_EQ(find<TimeManagement>()->bonusTimeDifference.days(), -1);
}

}  // namespace
}  // namespace game::testing
